#pragma once

#include <memory>

#include "cli/format/item_writers.h"
#include "cli/format/stats_tables.h"
#include "cli/settings/options.h"

namespace kelpalog {

// The tables for programs, one row per line in CSV (with a header row), TSV (the same) or JSON
// lines, every row with the same fields:
//
//   table      total, direction, day, month, busiest_day or correspondent, in this order
//   key        all; in or out; YYYY-MM-DD; YYYY-MM; the day again; the name
//   items, in, out          how many items, and of them in and out
//   msgs, kb                the sums of their messages and kilobytes (the items' fields'
//                           words); JSON also has them as left_sum and right_sum, last, for
//                           one release
//   first, last             their earliest and latest time, as the items' times are shown
//                           (empty, or null, when none has one); --excel's without offsets
//
// Every day and month with items is listed; busiest_day and correspondent rows are the --top
// ones, most items first. Items without a time count in no day or month. CSV takes `csv`'s
// separator, mark and times. `for_terminal`: TSV escapes a raw name's bytes that a terminal
// would take for controls.
std::unique_ptr<StatsReport> MakeStatsRows(Format format, const LocalZone& local_zone,
                                           bool raw_names, const CsvFlavour& csv,
                                           bool for_terminal = false);

}  // namespace kelpalog
