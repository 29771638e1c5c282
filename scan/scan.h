#pragma once

#include <cstdint>

#include "scan/text.h"

namespace kelpa {

// The remembered start of the last StepToChar call, compared by address only and never
// dereferenced. A walk's SearchState (records/search_state.h) extends it.
struct SearchStart {
  TextPos last_search_start = nullptr;
};

// The signed decimal number at pos after white space and one optional sign, wrapping modulo 2^32;
// 0 when no digit follows.
std::int32_t ReadNumber(TextPos pos) noexcept;

// The clock H:MM:SS at pos as seconds: hour at offset 0, minutes at 2, seconds at 5, wrapping.
std::int32_t ReadClock(TextPos pos) noexcept;

// The next `wanted` byte at or after pos, or the terminator. Steps past pos first when pos is
// where the previous call started and holds `wanted`, so a loop that feeds results back moves on.
TextPos StepToChar(SearchStart& state, TextPos pos, unsigned char wanted) noexcept;

// True when the stamp shape DD/MM hh:mm:ss starts at pos and 18 bytes of text stand there.
bool IsStampLine(TextPos pos) noexcept;

}  // namespace kelpa
