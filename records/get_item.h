#pragma once

#include <cstddef>

#include "records/log_item.h"
#include "records/reading.h"
#include "records/search_memo.h"
#include "records/search_state.h"
#include "scan/text.h"
#include "timeconv/date_parts.h"

namespace kelpa {

// How far before the given position a record's stamp line may start and still be found: a walk
// resumes one past a '/', which in a stamp stands three bytes after its line's start. GetItem
// reads no further back than this before the position it is given.
constexpr std::size_t kStampLookBehind = 256;

// Finds the next record after pos, fills `item` and returns where the next call continues;
// null, with `item` untouched, when no further record is found. Every search goes through
// `state`, so calls on one state must not overlap. text_start, at or before pos, is the earliest
// byte known to be readable: the backward look for the record's stamp line never passes it, and
// goes past pos, by at most kStampLookBehind bytes, only when no stamp line is found between pos
// and the record.
TextPos GetItem(SearchState& state, const ZoneSettings& zone, DateSource today, TextPos text_start,
                TextPos pos, LogItem& item) noexcept;

// The same with pos as the earliest byte known: a stamp line that starts before pos is not seen.
inline TextPos GetItem(SearchState& state, const ZoneSettings& zone, DateSource today, TextPos pos,
                       LogItem& item) noexcept {
  return GetItem(state, zone, today, pos, pos, item);
}

// GetItem for a reader that owns its text: the same results, with what earlier calls found
// remembered in `memo`, so that a walk takes time in proportion to the text's length whatever the
// text. The bytes that calls on one memo have read must not change; the text may grow at its end
// (see SearchMemo). Afterwards memo.reach tells how far the call read: when it lies below the
// terminator's address, the result stands however the text goes on.
TextPos GetItemRemembering(SearchState& state, SearchMemo& memo, const ZoneSettings& zone,
                           DateSource today, TextPos text_start, TextPos pos,
                           LogItem& item) noexcept;

// The same in a reading of the caller's: its record rule and its stamp conversion (which then
// takes the place of state.stamp_hour). Afterwards memo.name_line_opened tells whether the record
// found is one that the plug-in's rule passes over, and, under that rule,
// memo.name_lines_passed_over how many such records the call passed over.
TextPos GetItemRemembering(SearchState& state, SearchMemo& memo, const Reading& reading,
                           TextPos text_start, TextPos pos, LogItem& item) noexcept;

}  // namespace kelpa
