#pragma once

#include <cstddef>
#include <string>

namespace kelpa::bench {

// A log of this kind made up in memory, the same bytes for the same size on every run: records of
// about 150 bytes over two CRLF lines, both directions, names of 5 to 40 bytes, CP866 words.
// The result holds whole records up to about `size` bytes; its terminator is the string's own NUL.
std::string MakeSampleLog(std::size_t size);

// A block that TestBlock must walk to the end: the marker byte in its first line, then lines of
// about 80 bytes of which none starts with a stamp (many start with digits, the costlier case).
std::string MakeStamplessBlock(std::size_t size);

}  // namespace kelpa::bench
