#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kelpalog {

// `text` with every line wider than `width` characters broken at spaces, never inside a word:
// an option's or an example's line goes on under its description (the text after the first gap
// of two spaces), any other line under its own indent. A word wider than the room stays whole.
std::string WrappedHelp(std::string_view text, std::size_t width = 80);

}  // namespace kelpalog
