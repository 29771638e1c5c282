#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "cli/walk/item_sink.h"
#include "records/log_item.h"

namespace kelpalog {

// -n as tail takes it, on items: passes them on from the first_item-th, and with `last` holds
// back all but the last `last` of them until CaughtUp (a followed file read up to where its
// writer is) or Finish; every item after that goes straight on. Holds at most `last` items, each
// with a copy of its record's offset and bytes, in at most `room` bytes: an item that would pass
// that throws MemoryBoundStop with `stop_message`, and the items held are dropped.
class TailSink final : public ItemSink {
 public:
  TailSink(std::unique_ptr<ItemSink> inner, std::optional<std::uint64_t> last,
           std::uint64_t first_item, std::size_t room = SIZE_MAX, std::string stop_message = {});

  void Begin() override { inner_->Begin(); }
  void Add(const RecordView& record) override;
  void CaughtUp() override;
  void Finish() override;

 private:
  struct Held {
    kelpa::LogItem item;
    std::uint64_t offset;
    std::string bytes;  // kept at its longest, so that a full ring copies into memory it has
  };
  // What a held item takes: itself in the ring, and its bytes when they are not in the string.
  static std::size_t Cost(const Held& held);
  void Hold(Held& into, const RecordView& record);

  std::unique_ptr<ItemSink> inner_;
  std::uint64_t to_skip_;
  std::uint64_t last_;
  bool holding_;
  std::size_t room_;
  std::string stop_message_;
  std::size_t used_ = 0;  // by the held items
  // The oldest first. Grows in small blocks as items come, so that a large -n costs nothing on a
  // short log, and never holds twice its items while it grows.
  std::deque<Held> held_;
};

}  // namespace kelpalog
