#pragma once

#include <cstddef>
#include <string_view>

namespace host {

// A host text placed against a PAGE_NOACCESS page, so that a read past the terminator or before
// the first byte faults instead of passing silently. The text's own pages are read-only: nothing
// may write into the host's text either.
class GuardedText {
 public:
  enum class Guard {
    kAfterTerminator,  // the terminator is the last byte of its page; the next page is unreadable
    kBeforeStart,      // the first byte starts a page; the page before it is unreadable
  };

  GuardedText(std::string_view bytes, Guard guard);
  ~GuardedText();
  GuardedText(const GuardedText&) = delete;
  GuardedText& operator=(const GuardedText&) = delete;

  bool ok() const { return text_ != nullptr; }
  const unsigned char* begin() const { return text_; }
  const unsigned char* at(std::size_t offset) const { return text_ + offset; }
  std::size_t offset_of(const unsigned char* pos) const {
    return static_cast<std::size_t>(pos - text_);
  }

 private:
  void* region_ = nullptr;
  unsigned char* text_ = nullptr;
};

}  // namespace host
