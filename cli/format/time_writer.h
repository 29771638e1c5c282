#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "cli/time/iso_time.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// Writes items' times as the output shows them: in UTC ("2026-01-02T13:43:42Z"), or with
// --local in the stamps' zone with the offset then in force ("2026-01-02T16:43:42+03:00").
// The table puts a space between date and time and, in UTC, no zone letter.
class TimeWriter {
 public:
  TimeWriter(const std::optional<kelpa::ZoneSettings>& local_zone, bool table)
      : local_zone_(local_zone), iso_(table ? ' ' : 'T', !table && !local_zone) {}

  // Room as for PutIsoUtc: kPutRoom bytes from `at`.
  char* Put(char* at, UnixSeconds utc);

 private:
  std::optional<kelpa::ZoneSettings> local_zone_;
  IsoUtcWriter iso_;
  // The offset of the last hour looked at: the offset changes on the hour, if ever.
  UnixSeconds offset_hour_ = INT64_MIN;
  std::int32_t offset_east_ = 0;
};

}  // namespace kelpalog
