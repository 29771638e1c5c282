#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "cli/base/output.h"
#include "cli/settings/options.h"
#include "cli/walk/item_sink.h"
#include "records/log_item.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// The zone whose local time the output shows, or nullopt for UTC.
using LocalZone = std::optional<kelpa::ZoneSettings>;

// Writes each item as one line of the format (with a header row for table, TSV and CSV), its
// time in UTC or, given a zone, in the zone's local time with the offset.
std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, Output& out);
std::unique_ptr<ItemSink> MakeItemWriter(Format format, bool raw_names, const LocalZone& local_zone,
                                         Output& out);

// The writer the options ask for: --raw-names, and --local or --utc (the table's default is
// local time, the other formats' UTC) with `zone` as the stamps' zone.
std::unique_ptr<ItemSink> MakeItemWriter(const Options& options, Format format,
                                         const kelpa::ZoneSettings& zone, Output& out);

}  // namespace kelpalog
