#pragma once

// A source that hands out the fuzzer's bytes at most `chunk` at a time, so that a reader meets
// its input cut anywhere.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "cli/input/byte_source.h"

namespace kelpa::fuzz {

class ChunkedSource final : public kelpalog::ByteSource {
 public:
  ChunkedSource(const std::uint8_t* data, std::size_t size, std::size_t chunk)
      : data_(data), size_(size), chunk_(chunk) {}
  std::size_t Read(std::span<unsigned char> into) override {
    const std::size_t count = std::min({into.size(), chunk_, size_ - at_});
    if (count != 0) std::memcpy(into.data(), data_ + at_, count);
    at_ += count;
    return count;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t chunk_;
  std::size_t at_ = 0;
};

}  // namespace kelpa::fuzz
