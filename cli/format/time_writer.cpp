/*
 * Refills the cached text and its range of validity when Put meets a time outside that range.
 */
#include "cli/format/time_writer.h"

#include <algorithm>
#include <limits>

#include "cli/time/zone_time.h"

namespace kelpalog {

void TimeWriter::Keep(UnixSeconds utc) {
  OffsetSpan span{0, std::numeric_limits<UnixSeconds>::min(),
                  std::numeric_limits<UnixSeconds>::max()};
  if (zone_ != nullptr) span = zone_->SpanAt(utc);
  // Rounds down, so times before 1970 work too: at offset 0, utc -1 gives -86400, the midnight
  // before it.
  const UnixSeconds local_midnight = FloorDiv(utc + span.east, kSecondsPerDay) * kSecondsPerDay;
  midnight_ = local_midnight - span.east;
  // An offset change during the day cuts the range short, since the kept offset would be wrong
  // beyond it.
  kept_from_ = std::max(span.begin, midnight_);
  const UnixSeconds kept_until = std::min(span.end, midnight_ + kSecondsPerDay);
  kept_length_ = kept_until > kept_from_ ? static_cast<std::uint64_t>(kept_until - kept_from_) : 0;

  char* at = PutIsoDate(text_, local_midnight, separator_);
  clock_at_ = static_cast<std::size_t>(at - text_);
  std::memcpy(at, "00:00:00", 8);
  at += 8;
  east_ = span.east;
  if (zone_ != nullptr && offset_shown_) {
    at = PutUtcOffset(at, span.east);
  } else if (zulu_) {
    *at++ = 'Z';
  }
  length_ = static_cast<std::size_t>(at - text_);
}

}  // namespace kelpalog
