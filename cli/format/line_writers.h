#pragma once

#include <memory>
#include <string_view>

#include "cli/base/output.h"
#include "cli/settings/options.h"
#include "cli/time/time_zone.h"
#include "cli/walk/item_sink.h"
#include "cli/walk/text_observer.h"

namespace kelpalog {

// The key of the field that tells a record's lines from the others (1: its first, 2: its name
// line) and of the line's text, beside the item's fields (those after its time).
inline constexpr std::string_view kRecordLineKey = "record_line";
inline constexpr std::string_view kTextKey = "text";

// --all-lines: every line of the log as a line of the format, its stamp replaced by the true time
// (the line's own stamp read as the walk reads the records' stamps; a line without one keeps
// the time of the line before), its text in UTF-8. The walk tells it of the texts' bytes and
// hands it the records: a record's lines carry which line of the record they are and the
// record's fields, as the item writers write them. --since, --until and --grep pick lines.
class LinesSink : public ItemSink, public TextObserver {
 public:
  TextObserver* Text() override { return this; }
};

std::unique_ptr<LinesSink> MakeLinesWriter(const Options& options, Format format,
                                           const TimeZone& zone, Output& out);

}  // namespace kelpalog
