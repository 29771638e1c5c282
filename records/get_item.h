#pragma once

#include "records/log_item.h"
#include "records/search_state.h"
#include "scan/text.h"
#include "timeconv/date_parts.h"

namespace kelpa {

// Finds the next record after pos, fills `item` and returns where the next call continues;
// null, with `item` untouched, when no further record is found. Every search goes through
// `state`, so calls on one state must not overlap. text_start, at or before pos, is the earliest
// byte known to be readable: the backward look for the record's stamp line never passes it, and
// goes past pos, by at most 256 bytes, only when no stamp line is found between pos and the record.
TextPos GetItem(SearchState& state, const ZoneSettings& zone, DateSource today, TextPos text_start,
                TextPos pos, LogItem& item) noexcept;

// The same with pos as the earliest byte known: a stamp line that starts before pos is not seen.
inline TextPos GetItem(SearchState& state, const ZoneSettings& zone, DateSource today, TextPos pos,
                       LogItem& item) noexcept {
  return GetItem(state, zone, today, pos, pos, item);
}

}  // namespace kelpa
