#pragma once

// The steps of one record's walk (records/record_walk.h). They have internal linkage, as the
// walk has: each file that instantiates the walk compiles its own copy, so the plug-in's code
// never is one that the compiler made for another reading (as an inline function's single copy
// could be).

#include <cstddef>
#include <cstring>

#include "records/log_item.h"
#include "records/record_layout.h"
#include "records/search_state.h"
#include "scan/scan.h"
#include "scan/text.h"
#include "timeconv/get_date_time.h"

namespace kelpa {
namespace {

// Whether a direction letter stands two bytes past p, reading nothing past the terminator.
bool HasDirectionLetter(TextPos p) noexcept {
  if (p[0] == kTerminator || p[1] == kTerminator) return false;
  return p[2] == kLetterVe || p[2] == kLetterI;
}

// Copies count bytes from the text. Names are mostly 5 to 40 bytes long. Five moves of 8 bytes,
// the later ones sliding back so as never to pass `count`, copy any name of 8 to 40 bytes without
// a loop, whose exit would be mispredicted for names of varying length; they beat the string
// instructions that compilers pick for memcpy of a small size too.
[[gnu::always_inline]] inline void CopyName(char* out, TextPos from, std::size_t count) noexcept {
  constexpr std::size_t kMove = 8;
  if (count >= kMove) {
    const std::size_t last = count - kMove;
    for (std::size_t move = 0; move < 5; ++move) {
      const std::size_t at = move * kMove < last ? move * kMove : last;
      std::memcpy(out + at, from + at, kMove);
    }
    for (std::size_t done = 5 * kMove; done < count; done += kMove) {
      const std::size_t at = done < last ? done : last;
      std::memcpy(out + at, from + at, kMove);
    }
  } else if (count >= 4) {
    std::memcpy(out, from, 4);
    std::memcpy(out + count - 4, from + count - 4, 4);
  } else {
    for (std::size_t done = 0; done < count; ++done) out[done] = static_cast<char>(from[done]);
  }
}

// StepToChar through the record's scan: the same remembered start, the same results.
template <unsigned reach, class Scan>
TextPos StepTo(SearchState& state, const Scan& scan, TextPos pos, unsigned char wanted) noexcept {
  if (pos == state.last_search_start && *pos == wanted) ++pos;
  state.last_search_start = pos;
  return scan.template Find<reach>(pos, wanted);
}

// FindStampLineStart(pos, c_position), quickest when the line starts close before c_position.
template <class Scan>
TextPos FindRecordStampLine(const Scan& scan, TextPos pos, TextPos c_position) noexcept {
  if (scan.StampLine(c_position)) return c_position;
  TextPos line_start = c_position + 1;  // a line feed at c_position ends its line
  if (*c_position != kLineFeed) {
    const TextPos line_break = scan.LastLineBreak(pos, c_position);
    line_start = line_break == nullptr ? pos : line_break + 1;
  }
  return scan.StampLine(line_start) ? line_start : nullptr;
}

// FindStampLineStart(from, pos), through the scan when it has its own way.
template <class Scan>
TextPos FindStampLineWith(const Scan& scan, TextPos from, TextPos pos) noexcept {
  if constexpr (requires { scan.StampLineStart(from, pos); }) {
    return scan.StampLineStart(from, pos);
  } else {
    return FindStampLineStart(from, pos);
  }
}

}  // namespace
}  // namespace kelpa
