#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <span>

#include "cli/input/byte_source.h"

namespace kelpalog {

// The bytes [from, to) of a file read at their offsets, as an input of their own that starts at
// `from` and was last written when `last_written` says: a look at part of a log that leaves the
// reading of its source where it is. A read that comes back short (the file cut short, a
// followed file stopped) ends it.
class FileRangeSource final : public ByteSource {
 public:
  FileRangeSource(FileAtOffsets& file, std::uint64_t from, std::uint64_t to,
                  std::optional<std::int64_t> last_written)
      : file_(file), from_(from), at_(from), to_(std::max(from, to)), last_written_(last_written) {}

  std::size_t Read(std::span<unsigned char> into) override {
    const std::uint64_t left = to_ - at_;
    if (left < into.size()) into = into.first(static_cast<std::size_t>(left));
    const std::size_t got = into.empty() ? 0 : file_.ReadAt(at_, into);
    at_ = got < into.size() ? to_ : at_ + got;
    return got;
  }

  bool ReadsWithoutWaiting() const override { return true; }
  std::optional<std::int64_t> LastWritten() const override { return last_written_; }
  std::uint64_t FirstOffset() const override { return from_; }

 private:
  FileAtOffsets& file_;
  std::uint64_t from_;
  std::uint64_t at_;
  std::uint64_t to_;
  std::optional<std::int64_t> last_written_;
};

}  // namespace kelpalog
