/*
 * Peeked bytes gather in `peeked_` and are handed out first; once `replayed_` reaches their end,
 * reads go straight to the source.
 */
#include "cli/input/replay_source.h"

#include <algorithm>
#include <cstring>

namespace kelpalog {

std::unique_ptr<ReplaySource> ReplaySource::Of(std::unique_ptr<ByteSource> source) {
  if (auto* replay = dynamic_cast<ReplaySource*>(source.get()); replay && replay->replayed_ == 0) {
    // The returned pointer takes over this same object, so `source` must let go or it would be
    // deleted twice.
    source.release();
    return std::unique_ptr<ReplaySource>(replay);
  }
  return std::unique_ptr<ReplaySource>(new ReplaySource(std::move(source)));
}

bool ReplaySource::PeekMore(std::size_t limit) {
  if (ended_ || peeked_.size() >= limit) return false;
  const std::size_t have = peeked_.size();
  // This may move the buffer: a span taken from Peeked() earlier no longer holds.
  peeked_.resize(limit);
  const std::size_t got = source_->Read(std::span(peeked_).subspan(have));
  peeked_.resize(have + got);
  ended_ = got == 0;
  return !ended_;
}

std::size_t ReplaySource::Read(std::span<unsigned char> into) {
  if (replayed_ == peeked_.size()) {
    if (ended_) return 0;
    return source_->Read(into);
  }
  const std::size_t count = std::min(into.size(), peeked_.size() - replayed_);
  std::memcpy(into.data(), peeked_.data() + replayed_, count);
  replayed_ += count;
  return count;
}

}  // namespace kelpalog
