#pragma once

#include <cstddef>
#include <memory>

#include "cli/base/gathered_notes.h"
#include "cli/format/item_writers.h"
#include "cli/settings/options.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// Tallies the items and, at the end, writes what --stats answers: items, in and out counts and
// the sums of the left and right numbers, in all, per direction, per day and month, for the
// busiest days and the --top correspondents. With --format csv, tsv or jsonl one row per line
// (stats_rows.h); otherwise aligned text (stats_text.h), with a bar chart of the days
// for the table format, which a terminal gets; with --report the HTML page (report_page.h), its
// days those of `zone` unless --utc is given, and the notes in it those `notes` gathered (may be
// null). Times and days are UTC, or with --local (or the table's default) those of `zone`.
//
// With --jobs the items are tallied on threads of their own (StatsOnThreads), StatsOwners of
// them, from the items added and from the records of the segments walked on threads, which go to
// StatsRecordsInput.
//
// Memory: under 3 MiB fixed, 74 bytes plus the name's length per distinct name (NameCounter),
// and about 100 bytes per day that has items (on each thread that tallies).
std::unique_ptr<ItemSink> MakeStatsWriter(const Options& options, Format format,
                                          const TimeZone& zone, Output& out,
                                          const GatheredNotes* notes = nullptr);

// How many threads the writer MakeStatsWriter makes for `options` tallies on; 0: none.
std::size_t StatsOwners(const Options& options);

// Where the records of the segments (StatsRecordWriter, for StatsOwners owners) go, for a writer
// that MakeStatsWriter made; null when it tallies on no threads.
Output* StatsRecordsInput(ItemSink& stats_writer);

}  // namespace kelpalog
