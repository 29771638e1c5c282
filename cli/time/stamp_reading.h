#pragma once

#include <optional>

#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"
#include "cli/time/year_plan.h"
#include "cli/time/zoned_stamps.h"
#include "records/reading.h"
#include "timeconv/date_parts.h"
#include "timeconv/plugin_stamps.h"
#include "timeconv/stamp_hour_memo.h"

namespace kelpalog {

// Which reading an input gets: kelpalog's own (every record, the year from the log's order and
// its last write, the zone's real rules) or, with --as-plugin, the host's (its walk, the year from
// today's month, the fixed daylight-saving rule). Shared by every walk of the input.
struct ReadingChoice {
  bool as_plugin = false;
  const TimeZone* zone = nullptr;   // kelpalog's reading: the zone the stamps were written in
  UnixSeconds anchor = 0;           // kelpalog's reading: when the log was last written
  UnixSeconds leeway = 0;           // kelpalog's reading: how far a stamp may lie past it
  const YearPlan* years = nullptr;  // kelpalog's reading: the years from the log's order, if made
  kelpa::ZoneSettings plugin_zone;  // the host's reading
  kelpa::DateParts today;           // the host's reading
};

// One walk's reading: the record rule and a stamp converter with a memo of its own, so that
// walks on several threads each need one.
class WalkReading {
 public:
  explicit WalkReading(const ReadingChoice& choice);
  WalkReading(const WalkReading&) = delete;
  WalkReading& operator=(const WalkReading&) = delete;

  const kelpa::Reading& Get() const { return reading_; }

  // kelpalog's reading of a log still being written: the anchor moves on to `anchor` (now).
  void Reanchor(UnixSeconds anchor) {
    if (zoned_) zoned_->Reanchor(anchor);
  }
  // The text's byte at address `origin` + k is the input's byte k (see ZonedStamps::PlanAt).
  void PlanAt(std::uintptr_t origin) {
    if (zoned_) zoned_->PlanAt(origin);
  }

 private:
  kelpa::StampHourMemo memo_;
  std::optional<kelpa::PluginStamps> plugin_;
  std::optional<ZonedStamps> zoned_;
  kelpa::Reading reading_;
};

}  // namespace kelpalog
