#pragma once

#include "parse/log_item.h"
#include "parse/scan.h"
#include "parse/text.h"
#include "timeconv/date_parts.h"

namespace kelpa {

// Finds the next record after pos, fills `item` and returns where the next call continues;
// null, with `item` untouched, when no further record is found. Every search goes through
// `state`, so calls on one state must not overlap. pos is taken as the earliest byte known to
// be text: the stamp lookup never reads before it.
TextPos GetItem(SearchState& state, const ZoneSettings& zone, DateSource today, TextPos pos,
                LogItem& item) noexcept;

}  // namespace kelpa
