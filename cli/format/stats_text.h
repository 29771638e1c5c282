#pragma once

#include <memory>

#include "cli/format/item_writers.h"
#include "cli/format/stats_tables.h"

namespace kelpalog {

// The tables as aligned text for people: the counts and the first and last time, then items,
// in and out counts and the sums of the left and right numbers (MSGS and KB) per direction, per
// day (every day from the first to the last, silent ones included) or, over more than 92 days,
// per month, the busiest days, and the correspondents. `bars`: the per-day (or per-month) items
// as a bar chart of block characters, for a terminal of `columns` (0: not known), the bars as
// long as the line has room for. `for_terminal`: a raw name's bytes that a terminal would take
// for controls are escaped.
std::unique_ptr<StatsReport> MakeStatsText(const LocalZone& local_zone, bool raw_names, bool bars,
                                           std::size_t columns = 0, bool for_terminal = false);

}  // namespace kelpalog
