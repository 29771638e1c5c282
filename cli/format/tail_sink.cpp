#include "cli/format/tail_sink.h"

namespace kelpalog {

TailSink::TailSink(std::unique_ptr<ItemSink> inner, std::optional<std::uint64_t> last,
                   std::uint64_t first_item)
    : inner_(std::move(inner)),
      to_skip_(first_item > 0 ? first_item - 1 : 0),
      last_(last.value_or(0)),
      holding_(last.has_value()) {}

void TailSink::Add(const RecordView& record) {
  if (to_skip_ != 0) {
    --to_skip_;
    return;
  }
  if (!holding_) {
    inner_->Add(record);
    return;
  }
  if (last_ == 0) return;
  // Grows only as items come, so that a large -n costs nothing on a short log.
  if (held_.size() < last_) {
    held_.push_back({record.item, record.offset, std::string(record.Bytes())});
    return;
  }
  Held& oldest = held_[next_];
  oldest.item = record.item;
  oldest.offset = record.offset;
  oldest.bytes.assign(record.Bytes());
  next_ = next_ + 1 == held_.size() ? 0 : next_ + 1;
}

void TailSink::CaughtUp() {
  if (!holding_) return;
  holding_ = false;
  for (std::size_t i = 0; i < held_.size(); ++i) {
    const std::size_t at = next_ + i;
    const Held& held = held_[at < held_.size() ? at : at - held_.size()];
    inner_->Add(RecordView{held.item, held.offset, held.bytes});
  }
  held_ = {};
}

void TailSink::Finish() {
  CaughtUp();
  inner_->Finish();
}

}  // namespace kelpalog
