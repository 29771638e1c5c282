#pragma once

// Byte-by-byte statements of the scanning rules, as plain as they can be written. The fuzz
// targets compare the production routines, which may read whole blocks at a time, against them.

#include <cstddef>

#include "parse/text.h"

namespace kelpa::fuzz::reference {

inline TextPos FindByteOrEnd(TextPos pos, unsigned char wanted) {
  while (*pos != wanted && *pos != kTerminator) ++pos;
  return pos;
}

inline bool IsTextFor(TextPos pos, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (pos[i] == kTerminator) return false;
  }
  return true;
}

inline TextPos FindLineStart(TextPos text_start, TextPos pos) {
  while (pos != text_start && pos[-1] != kLineFeed && pos[-1] != kTerminator) --pos;
  return pos;
}

// Eighteen bytes of text, looked at in order so that nothing past the terminator is read, then
// the stamp's shape.
inline bool IsStampLine(TextPos pos) {
  for (std::size_t i = 0; i < 18; ++i) {
    if (pos[i] == kTerminator) return false;
  }
  return IsDigit(pos[0]) && pos[2] == '/' && pos[5] == ' ' && pos[8] == ':' && pos[11] == ':';
}

inline bool HasMarkerByte(TextPos block) {
  for (std::size_t i = 0; i < 1000 && block[i] != kTerminator; ++i) {
    if (block[i] == 0xE5) return true;
  }
  return false;
}

inline bool TestBlock(TextPos block) {
  if (!HasMarkerByte(block)) return false;
  for (TextPos line = block; *line != kTerminator;) {
    TextPos end = line;
    while (*end != kLineFeed && *end != kTerminator) ++end;
    const TextPos next = *end == kLineFeed ? end + 1 : end;
    if (*next != kTerminator && IsStampLine(line)) return true;
    line = next;
  }
  return false;
}

}  // namespace kelpa::fuzz::reference
