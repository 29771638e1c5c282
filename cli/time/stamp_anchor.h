#pragma once

#include <cstdint>
#include <optional>

#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

// The moment an input's log was last written, which the year rule anchors its stamps on: the
// end of the day --today names, when it is given; else now for a followed input or one that
// does not say (a pipe); else when the input says it was last written (a file's modification
// time, a compressed file's own), or now if that lies in the future.
UnixSeconds StampAnchor(const std::optional<kelpa::DateParts>& today, bool follow,
                        std::optional<std::int64_t> last_written, const TimeZone& zone,
                        UnixSeconds now);

// How far past the anchor a stamp may lie: as far as the log's zone may run ahead of the zone it
// is read in (UTC+14 is the farthest ahead), when that is a guess; none when --tz names it.
UnixSeconds StampLeeway(bool zone_named, const TimeZone& zone, UnixSeconds anchor);

}  // namespace kelpalog
