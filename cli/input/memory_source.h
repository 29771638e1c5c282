#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "cli/input/byte_source.h"

namespace kelpalog {

// Bytes in memory as an input, handed out at most `max_read` at a time: for tests and fuzzing,
// which cut an input anywhere that way.
class MemorySource final : public ByteSource {
 public:
  explicit MemorySource(std::span<const unsigned char> bytes, std::size_t max_read = SIZE_MAX)
      : bytes_(bytes), max_read_(std::max<std::size_t>(max_read, 1)) {}

  std::size_t Read(std::span<unsigned char> into) override {
    const std::size_t count = std::min({into.size(), bytes_.size(), max_read_});
    if (count != 0) std::memcpy(into.data(), bytes_.data(), count);
    bytes_ = bytes_.subspan(count);
    return count;
  }

  bool ReadsWithoutWaiting() const override { return true; }

 private:
  std::span<const unsigned char> bytes_;
  std::size_t max_read_;
};

}  // namespace kelpalog
