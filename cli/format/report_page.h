#pragma once

#include <memory>
#include <string_view>

#include "cli/base/gathered_notes.h"
#include "cli/format/item_writers.h"
#include "cli/format/stats_tables.h"

namespace kelpalog {

// The tables as one self-contained HTML page (report_template.html filled in): the totals,
// messages and KB in and out per day (per month over kMostDaysCharted days, per year over as
// many months) as SVG bars, the
// items by hour and weekday, the correspondents in a table that sorts, the busiest and the
// silent days, the span and zone of the reading and the notes it made (`notes`, which may be
// null). Every name and note is escaped, so that what the log holds stays text.
//
// The bars carry their values for programs that read the page: each period is a <g> with
// data-period, and each bar a rect of class "i" (in) or "o" (out) with data-v; each hour's cell
// a rect with data-n, its items.
inline constexpr std::int64_t kMostDaysCharted = 400;

// Whether a file that begins with `head` (its first bytes, 64 or all it has) is an HTML page, which
// a page may replace: a byte-order mark and white space, then <!DOCTYPE html or <html, in any
// case. `--report mail.log`, a slip for a page of mail.log, must not replace the log.
bool BeginsAsHtmlPage(std::string_view head);
std::unique_ptr<StatsReport> MakeReportPage(const LocalZone& local_zone,
                                            const GatheredNotes* notes);

}  // namespace kelpalog
