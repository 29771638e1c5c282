#pragma once

#include <cstddef>
#include <memory>

#include "cli/format/item_writers.h"
#include "cli/settings/options.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// Counts the items and, at the end, writes a summary: items per direction, the earliest and the
// latest time, items per day in and out, and the --top most frequent names with their counts.
// One JSON object for the jsonl format, a few aligned lines of text for the others. Times and
// days are UTC, or with --local (or the table's default) those of `zone`.
//
// Memory: under 3 MiB fixed (NameCounter's 2.1 MiB and NameCountThread's 1 MiB of names
// waiting), 42 bytes plus the name's length per distinct name, and 64 bytes per day that has
// items.
std::unique_ptr<ItemSink> MakeStatsWriter(const Options& options, Format format,
                                          const TimeZone& zone, Output& out);

}  // namespace kelpalog
