#pragma once

#include <cstdint>

#include "parse/text.h"
#include "timeconv/stamp_hour_memo.h"

namespace kelpa {

// What a walk keeps between calls: the remembered start of the last StepToChar call, compared by
// address only and never dereferenced, and the last stamp hour that GetItem converted. The
// plug-in keeps one for the whole module; tests and the command-line reader keep their own.
struct SearchState {
  TextPos last_search_start = nullptr;
  StampHourMemo stamp_hour;
};

// The signed decimal number at pos after white space and one optional sign, wrapping modulo 2^32;
// 0 when no digit follows.
std::int32_t ReadNumber(TextPos pos) noexcept;

// The clock H:MM:SS at pos as seconds: hour at offset 0, minutes at 2, seconds at 5, wrapping.
std::int32_t ReadClock(TextPos pos) noexcept;

// The next `wanted` byte at or after pos, or the terminator. Steps past pos first when pos is
// where the previous call started and holds `wanted`, so a loop that feeds results back moves on.
TextPos StepToChar(SearchState& state, TextPos pos, unsigned char wanted) noexcept;

// True when the stamp shape DD/MM hh:mm:ss starts at pos and 18 bytes of text stand there.
bool IsStampLine(TextPos pos) noexcept;

}  // namespace kelpa
