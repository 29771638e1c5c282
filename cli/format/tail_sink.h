#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/walk/item_sink.h"
#include "records/log_item.h"

namespace kelpalog {

// -n as tail takes it, on items: passes them on from the first_item-th, and with `last` holds
// back all but the last `last` of them until CaughtUp (a followed file read up to where its
// writer is) or Finish; every item after that goes straight on. Holds at most `last` items, each
// with a copy of its record's offset and bytes.
class TailSink final : public ItemSink {
 public:
  TailSink(std::unique_ptr<ItemSink> inner, std::optional<std::uint64_t> last,
           std::uint64_t first_item);

  void Begin() override { inner_->Begin(); }
  void Add(const RecordView& record) override;
  void CaughtUp() override;
  void Finish() override;

 private:
  std::unique_ptr<ItemSink> inner_;
  std::uint64_t to_skip_;
  std::uint64_t last_;
  bool holding_;
  struct Held {
    kelpa::LogItem item;
    std::uint64_t offset;
    std::string bytes;  // kept at its longest, so that a full ring copies into memory it has
  };
  std::vector<Held> held_;  // a ring once full: the oldest at next_
  std::size_t next_ = 0;
};

}  // namespace kelpalog
