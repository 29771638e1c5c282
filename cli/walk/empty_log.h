#pragma once

#include <string_view>

namespace kelpalog {

// Whether the start of an input that TestBlock turns down is still this log, one with no records
// yet: a file just made or rotated (empty, or blank lines only), or one whose program has so far
// written only its session lines (opened, connecting, no answer). Every line is blank or begins
// with a DD/MM hh:mm:ss stamp whose fields are in range, and none is longer than the program
// writes; an unfinished last line may also be the beginning of a stamp, a line still being
// written. Another program's text fails at its first line without a stamp.
bool ReadsAsEmptyLog(std::string_view text);

}  // namespace kelpalog
