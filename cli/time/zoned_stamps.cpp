#include "cli/time/zoned_stamps.h"

#include <chrono>

#include "timeconv/get_date_time.h"

namespace kelpalog {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

constexpr UnixSeconds kSecondsPerDay = 86400;

UnixSeconds FloorDiv(UnixSeconds value, UnixSeconds divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

}  // namespace

ZonedStamps::ZonedStamps(const TimeZone& zone, UnixSeconds anchor) : zone_(zone) {
  Reanchor(anchor);
}

void ZonedStamps::Reanchor(UnixSeconds anchor) {
  const UnixSeconds anchor_local = anchor + zone_.SpanAt(anchor).east;
  latest_local_ = anchor_local + kLeeway;
  const year_month_day date{sys_days{days{FloorDiv(anchor_local, kSecondsPerDay)}}};
  anchor_year_ = int(date.year());
  memo_day_ = 0;  // no stamp's day: the candidates are worked out again
}

std::int32_t ZonedStamps::ConvertStamp(void* context, kelpa::TextPos stamp) noexcept {
  std::int32_t fields[5];
  kelpa::ReadStampFields(stamp, fields);
  return static_cast<ZonedStamps*>(context)->Convert(fields[0], fields[1], fields[2], fields[3],
                                                     fields[4]);
}

void ZonedStamps::Remember(std::int32_t day, std::int32_t month) noexcept {
  memo_day_ = day;
  memo_month_ = month;
  for (int k = 0; k < kCandidates; ++k) {
    const std::chrono::year year{anchor_year_ + 1 - k};
    const sys_days first{year / std::chrono::month{unsigned(month)} / 1};
    const sys_days midnight = first + days{day - 1};  // a day past the month's end counts on
    candidates_[k] = Candidate{midnight.time_since_epoch().count() * kSecondsPerDay};
  }
}

UnixSeconds ZonedStamps::Resolve(Candidate& candidate, UnixSeconds local) noexcept {
  if (!candidate.offset_known) {
    // Where the clock does not change within a day of the local day, one offset serves all its
    // times; the zone's rules are asked once per day then.
    const UnixSeconds midnight = candidate.day_start;
    const OffsetSpan span = zone_.SpanAt(zone_.FromLocal(midnight));
    candidate.offset_known = true;
    candidate.east = span.east;
    candidate.uniform = span.begin <= midnight - span.east - kSecondsPerDay &&
                        midnight + 2 * kSecondsPerDay - span.east <= span.end;
  }
  const bool in_day = local - candidate.day_start < kSecondsPerDay;
  if (candidate.uniform && in_day) return local - candidate.east;
  return zone_.FromLocal(local);
}

std::int32_t ZonedStamps::Convert(std::int32_t day, std::int32_t month, std::int32_t hours,
                                  std::int32_t minutes, std::int32_t seconds) noexcept {
  if (day < 1 || day > 31 || month < 1 || month > 12) return 0;
  // Hours, minutes and seconds count on as read: two digits each in a stamp's shape.
  if (hours < 0 || minutes < 0 || seconds < 0 || hours > 99 || minutes > 99 || seconds > 99) {
    return 0;
  }
  if (day != memo_day_ || month != memo_month_) Remember(day, month);
  const UnixSeconds time_of_day = UnixSeconds{hours} * 3600 + minutes * 60 + seconds;
  for (Candidate& candidate : candidates_) {
    const UnixSeconds local = candidate.day_start + time_of_day;
    if (local <= latest_local_) {
      // Calendar seconds are 32 bits wide: the years 1901 to 2037.
      const UnixSeconds instant = Resolve(candidate, local);
      return instant > INT32_MAX || instant < INT32_MIN ? 0 : static_cast<std::int32_t>(instant);
    }
  }
  return 0;  // unreachable: the last candidate lies more than a year before the anchor
}

}  // namespace kelpalog
