#pragma once

#include <cstddef>
#include <string_view>

#include "scan/text.h"

namespace kelpa::testing {

// A test text placed against an inaccessible page, so that a read past its terminator or before
// its first byte faults instead of passing unnoticed. The text's own pages are read-only, so a
// write into the text faults as well. Embedded NULs in the bytes are kept.
class GuardedText {
 public:
  enum class Guard {
    kAfterTerminator,  // the terminator is the last byte of a readable page
    kBeforeStart,      // the first byte starts a readable page
  };

  GuardedText(std::string_view bytes, Guard guard);
  static GuardedText EndingAtGuard(std::string_view bytes) {
    return GuardedText(bytes, Guard::kAfterTerminator);
  }
  static GuardedText StartingAtGuard(std::string_view bytes) {
    return GuardedText(bytes, Guard::kBeforeStart);
  }

  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;
  ~GuardedText();

  TextPos begin() const { return text_; }
  TextPos at(std::size_t offset) const { return text_ + offset; }
  TextPos terminator() const { return text_ + size_; }
  std::size_t size() const { return size_; }
  std::size_t offset_of(TextPos pos) const { return static_cast<std::size_t>(pos - text_); }

 private:
  unsigned char* mapping_ = nullptr;
  std::size_t mapping_size_ = 0;
  TextPos text_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace kelpa::testing
