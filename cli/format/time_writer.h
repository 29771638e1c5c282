#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"

namespace kelpalog {

// Writes items' times as the output shows them: the stamps' own wall clock with the offset in
// force ("2026-01-02T16:43:42+03:00"), or with --utc in UTC ("2026-01-02T13:43:42Z"). The
// table puts a space between date and time and, in UTC, no zone letter.
class TimeWriter {
 public:
  // `zone` (null for UTC) must outlive the writer.
  TimeWriter(const TimeZone* zone, bool table)
      : zone_(zone), iso_(table ? ' ' : 'T', !table && zone == nullptr) {}

  // Room as for PutIsoUtc: kPutRoom bytes from `at`.
  char* Put(char* at, UnixSeconds utc);

 private:
  const TimeZone* zone_;
  IsoUtcWriter iso_;
  // The offset last looked up and the instants it holds for: a log's times fall in few spans.
  OffsetSpan span_{0, 0, 0};
};

}  // namespace kelpalog
