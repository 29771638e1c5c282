#pragma once

#include <cstdint>

#include "scan/text.h"
#include "timeconv/date_parts.h"
#include "timeconv/stamp_hour_memo.h"

namespace kelpa {

// pos when a stamp begins there; else the start of pos's line when a stamp begins there; else null.
// The backward look for the line feed never goes before text_start, which counts as a line start,
// and stops after a NUL, which cannot be part of the text.
TextPos FindStampLineStart(TextPos text_start, TextPos pos) noexcept;

// A lower bound for a backward look from pos, for a caller that does not know where its text
// begins; asking it may cost a system call.
using TextStartQuery = TextPos (*)(TextPos pos) noexcept;

// As above, for such a caller: the backward look first stops at near_start, which must be readable
// (pos's page, say), and asks far_start(pos) for a bound only when it reaches near_start without
// finding the line's start.
TextPos FindStampLineStart(TextPos near_start, TextStartQuery far_start, TextPos pos) noexcept;

// The calendar seconds of the stamp at pos or at the start of its line; 0 when there is none.
// The year is today's, or the year before when the stamp's month lies after today's month;
// today is asked of `today` only when a stamp is found.
std::int32_t GetDateTime(TextPos text_start, TextPos pos, const ZoneSettings& zone,
                         DateSource today) noexcept;

// The same, with the backward look bounded as by the FindStampLineStart above.
std::int32_t GetDateTime(TextPos near_start, TextStartQuery far_start, TextPos pos,
                         const ZoneSettings& zone, DateSource today) noexcept;

// The five numbers of the stamp at `stamp` (as found by FindStampLineStart), as ReadNumber reads
// them: day, month, hours, minutes, seconds. Each is two digits in nearly every stamp.
void ReadStampFields(TextPos stamp, std::int32_t (&fields)[5]) noexcept;

// The calendar seconds of the stamp at `stamp` (as found by FindStampLineStart); 0 for null.
std::int32_t StampToCalendarSeconds(TextPos stamp, const ZoneSettings& zone,
                                    DateSource today) noexcept;

// The same, reusing `memo` when the stamp lies in the same hour as the last one converted with it.
std::int32_t StampToCalendarSeconds(TextPos stamp, const ZoneSettings& zone, DateSource today,
                                    StampHourMemo& memo) noexcept;

}  // namespace kelpa
