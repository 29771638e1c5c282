/*
 * Delays items on their way to another sink so that just the newest few reach it. Add first uses
 * up the skip count, then either forwards the item or copies it into a ring whose estimated memory
 * it tracks. CaughtUp replays the ring oldest first and switches to forwarding for good; Finish
 * does so before ending the inner sink.
 */
#include "cli/format/tail_sink.h"

#include "cli/base/memory_bound.h"

namespace kelpalog {
namespace {

// What the allocator takes for a block of `bytes`: its header, rounded up to 16 bytes.
std::size_t Allocated(std::size_t bytes) {
  // A string capacity of 30 arrives as 31 with its terminator: 31 + 8 + 15 = 54, cut to 48.
  return (bytes + 8 + 15) / 16 * 16;
}

}  // namespace

TailSink::TailSink(std::unique_ptr<ItemSink> inner, std::optional<std::uint64_t> last,
                   std::uint64_t first_item, std::size_t room, std::string stop_message)
    : inner_(std::move(inner)),
      to_skip_(first_item > 0 ? first_item - 1 : 0),
      last_(last.value_or(0)),
      holding_(last.has_value()),
      room_(room),
      stop_message_(std::move(stop_message)) {}

std::size_t TailSink::Cost(const Held& held) {
  // A short string keeps its bytes in itself.
  const std::size_t bytes = held.bytes.capacity() > 15 ? Allocated(held.bytes.capacity() + 1) : 0;
  return sizeof(Held) + bytes;
}

void TailSink::Hold(Held& into, const RecordView& record) {
  into.item = record.item;
  into.offset = record.offset;
  into.bytes.assign(record.Bytes());
}

void TailSink::Add(const RecordView& record) {
  if (to_skip_ != 0) {
    --to_skip_;
    return;
  }
  if (!holding_) {
    inner_->Add(record);
    return;
  }
  // The ring stays empty here, so front() below must not be reached.
  if (last_ == 0) return;
  if (held_.size() < last_) {
    held_.emplace_back();
    Hold(held_.back(), record);
    used_ += Cost(held_.back());
  } else {
    // The oldest goes, and its memory holds the newest.
    Held oldest = std::move(held_.front());
    held_.pop_front();
    // Subtracted before Hold, which may grow the string and so change its cost.
    used_ -= Cost(oldest);
    Hold(oldest, record);
    used_ += Cost(oldest);
    held_.push_back(std::move(oldest));
  }
  if (used_ > room_) {
    held_ = {};
    holding_ = false;
    last_ = 0;
    throw MemoryBoundStop(stop_message_);
  }
}

void TailSink::CaughtUp() {
  if (!holding_) return;
  // Cleared before the replay, so that if the inner sink throws, a later Finish does not send
  // items twice.
  holding_ = false;
  for (const Held& held : held_) inner_->Add(RecordView{held.item, held.offset, held.bytes});
  held_ = {};
  used_ = 0;
}

void TailSink::Finish() {
  CaughtUp();
  inner_->Finish();
}

}  // namespace kelpalog
