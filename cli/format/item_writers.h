#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "cli/base/output.h"
#include "cli/settings/options.h"
#include "cli/time/time_zone.h"
#include "cli/walk/item_sink.h"
#include "records/log_item.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// The zone whose wall clock the output shows, or null for UTC. It outlives the writers.
using LocalZone = const TimeZone*;

// Writes each item as one line of the format (with a header row for table, TSV and CSV), its
// time in UTC or, given a zone, in the zone's local time with the offset; the table `colored`
// for a terminal. Its name and numbers are kelpalog's reading of the record's bytes
// (record_fields.h), or `as_plugin` the item's own: the host's 99 bytes and 32-bit values.
// `for_terminal`: the output goes to a terminal, where the table and TSV escape the bytes of a
// raw name that a terminal would take for controls (AppendTsvField).
std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, Output& out);
std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, const LocalZone& local_zone,
                                         Output& out, bool colored = false, bool as_plugin = false,
                                         bool for_terminal = false);

// The writer the options ask for: --raw-names (escaped for a terminal), --bom, the stamps' wall
// clock in `zone` or with --utc UTC, and the table's colours once the run has settled --color to
// always.
std::unique_ptr<ItemSink> MakeItemWriter(const Options& options, Format format,
                                         const TimeZone& zone, Output& out);

}  // namespace kelpalog
