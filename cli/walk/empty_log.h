#pragma once

#include <cstddef>
#include <string_view>

namespace kelpalog {

// What a log holds before its first record, at most: a file just made or rotated, whose program
// has so far written only its session lines (opened, connecting, no answer, retrying). Far more
// such lines are no log of this kind as it stands: a copy saved again in another encoding keeps
// the stamps and loses the records' framing.
inline constexpr std::size_t kMostLinesBeforeRecords = 100;
inline constexpr std::size_t kMostBytesBeforeRecords = 8 * 1024;

// Whether the start of an input that TestBlock turns down is still this log, one with no records
// yet: empty, blank lines only, or session lines, at most kMostLinesBeforeRecords lines and
// kMostBytesBeforeRecords bytes in all. Every line is blank or begins with a DD/MM hh:mm:ss stamp
// whose fields are in range, and none is longer than the program writes; an unfinished last line
// may also be the beginning of a stamp, a line still being written. Another program's text fails
// at its first line without a stamp.
bool ReadsAsEmptyLog(std::string_view text);

}  // namespace kelpalog
