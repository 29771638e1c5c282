#pragma once

#include <string>
#include <string_view>

#include "scan/text.h"

namespace kelpa::testing {

// A test text: the bytes as given, then the terminator. std::string keeps a NUL after its last
// byte, and embedded NULs (for texts that end early) survive.
class Text {
 public:
  explicit Text(std::string_view bytes) : bytes_(bytes) {}
  TextPos at(std::size_t offset) const { return reinterpret_cast<TextPos>(bytes_.data()) + offset; }
  TextPos begin() const { return at(0); }
  std::size_t offset_of(TextPos pos) const { return static_cast<std::size_t>(pos - begin()); }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

}  // namespace kelpa::testing
