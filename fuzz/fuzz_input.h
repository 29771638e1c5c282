#pragma once

// Fuzz inputs handed over the way a host hands over its text: the bytes up to the first NUL,
// copied into a heap block of exactly their length plus the terminator. AddressSanitizer then
// stops any read past the terminator or before the first byte.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "scan/text.h"

namespace kelpa::fuzz {

class HeapText {
 public:
  HeapText(const std::uint8_t* data, std::size_t size)
      : length_(TextLength(data, size)), bytes_(new unsigned char[length_ + 1]) {
    if (length_ != 0) std::memcpy(bytes_.get(), data, length_);
    bytes_[length_] = kTerminator;
  }

  TextPos begin() const { return bytes_.get(); }
  TextPos terminator() const { return bytes_.get() + length_; }
  std::size_t length() const { return length_; }
  const char* c_str() const { return reinterpret_cast<const char*>(bytes_.get()); }

 private:
  static std::size_t TextLength(const std::uint8_t* data, std::size_t size) {
    const void* nul = size == 0 ? nullptr : std::memchr(data, 0, size);
    return nul == nullptr ? size
                          : static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - data);
  }

  std::size_t length_;
  std::unique_ptr<unsigned char[]> bytes_;
};

// The bytes after the first NUL of an input: targets take their extra parameters from there, so
// that the text itself stays a plain log excerpt.
struct Tail {
  const std::uint8_t* data;
  std::size_t size;

  static Tail After(const HeapText& text, const std::uint8_t* data, std::size_t size) {
    const std::size_t used = text.length() < size ? text.length() + 1 : size;
    return {data + used, size - used};
  }
  std::uint8_t byte(std::size_t index, std::uint8_t fallback = 0) const {
    return index < size ? data[index] : fallback;
  }
};

[[noreturn]] inline void Fail(const char* check, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: invariant broken: %s\n", file, line, check);
  std::abort();
}

}  // namespace kelpa::fuzz

// Unlike assert, stays on in every build type: the check is the point of the target.
#define FUZZ_CHECK(condition) \
  ((condition) ? void(0) : ::kelpa::fuzz::Fail(#condition, __FILE__, __LINE__))
