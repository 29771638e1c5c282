#pragma once

#include <span>
#include <string_view>

namespace kelpalog {

// The word of `words` nearest to `given` when it is near enough to be what was meant: at most
// two letters added, dropped, changed or swapped (one for a given word of up to four letters),
// or `given` the start of it; empty when none is, or when two are equally near.
std::string_view NearestWord(std::string_view given, std::span<const std::string_view> words);

}  // namespace kelpalog
