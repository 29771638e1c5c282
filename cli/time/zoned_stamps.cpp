#include "cli/time/zoned_stamps.h"

#include <chrono>
#include <cstring>

#include "scan/text.h"
#include "timeconv/stamp_fields.h"

namespace kelpalog {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

// Whether a stamp's bytes 8 to 15 (":mm:ss" and the byte after, the lowest first) hold two-digit
// minutes and seconds below 60, and no digit after them.
bool PlainMinutesAndSeconds(std::uint64_t tail) noexcept {
  const unsigned minute_tens = unsigned(tail >> 8 & 0xFF) - '0';
  const unsigned second_tens = unsigned(tail >> 32 & 0xFF) - '0';
  return kelpa::PlainTailDigits(kelpa::ZeroWhereDigit(tail)) && minute_tens < 6 && second_tens < 6;
}

}  // namespace

ZonedStamps::ZonedStamps(const TimeZone& zone, UnixSeconds anchor, UnixSeconds leeway,
                         const YearPlan* plan)
    : zone_(zone), leeway_(leeway), plan_(plan) {
  Reanchor(anchor);
}

void ZonedStamps::Reanchor(UnixSeconds anchor) {
  anchor_ = anchor;
  const UnixSeconds anchor_local = anchor + zone_.SpanAt(anchor).east;
  latest_local_ = anchor_local + leeway_;
  const year_month_day date{sys_days{days{FloorDiv(anchor_local, kSecondsPerDay)}}};
  anchor_year_ = int(date.year());
  memo_day_ = 0;  // no stamp's day: the candidates are worked out again
  plan_year_ = 0;
  fast_head_ = fast_mask_ = 0;
}

std::int32_t ZonedStamps::ConvertStamp(void* context, kelpa::TextPos stamp) noexcept {
  auto& self = *static_cast<ZonedStamps*>(context);
  std::uint64_t head;
  std::uint64_t tail;
  std::memcpy(&head, stamp, sizeof head);  // "DD/MM hh": a stamp line's 18 bytes are text
  std::memcpy(&tail, stamp + 8, sizeof tail);
  const std::int32_t hours = kelpa::TwoDigits(stamp + 6);
  // The day's (or hour's) first bytes match a plain stamp's: its day and month are digits.
  const auto at = reinterpret_cast<std::uintptr_t>(stamp);
  if ((head & self.fast_mask_) == self.fast_head_ && self.fast_mask_ != 0 &&
      at - self.year_from_ < self.year_to_ - self.year_from_ && PlainMinutesAndSeconds(tail) &&
      kelpa::IsDigit(stamp[6]) && kelpa::IsDigit(stamp[7]) && hours < 24) {
    return self.fast_start_ + hours * self.fast_hour_seconds_ + kelpa::TwoDigits(stamp + 9) * 60 +
           kelpa::TwoDigits(stamp + 12);
  }
  return self.ConvertNewHour(stamp, head);
}

void ZonedStamps::TakeYearOf(kelpa::TextPos stamp) noexcept {
  const YearPlan::YearSpan span = plan_->YearOf(reinterpret_cast<std::uintptr_t>(stamp) - origin_);
  // Addresses counted from the origin, modulo their width: `at - year_from_` is the stamp's place
  // in the span wherever the window lies.
  year_from_ = origin_ + span.from;
  year_to_ = year_from_ + (span.to == SIZE_MAX ? UINTPTR_MAX / 2 : span.to - span.from);
  const int year = span.year;
  if (year == plan_year_) return;
  // The candidates start at the year after the anchor's, and every stamp lies before the end of
  // time: the first candidate is the plan's year.
  plan_year_ = year;
  anchor_year_ = year - 1;
  latest_local_ = INT64_MAX / 2;
  memo_day_ = 0;
}

// A stamp after the plan's end takes its year by itself, at or before the anchor: the
// candidates go back to the anchor's, and the hour remembered holds only after the plan's end.
void ZonedStamps::LeavePlan() noexcept {
  if (plan_year_ != 0) Reanchor(anchor_);
  year_from_ = origin_ + plan_->End();
  year_to_ = year_from_ + UINTPTR_MAX / 2;
}

std::int32_t ZonedStamps::ConvertNewHour(kelpa::TextPos stamp, std::uint64_t head) noexcept {
  if (plan_ != nullptr && plan_->Ready()) {
    if (reinterpret_cast<std::uintptr_t>(stamp) - origin_ < plan_->End()) {
      TakeYearOf(stamp);
    } else {
      LeavePlan();
    }
  }
  std::int32_t fields[5];
  kelpa::ReadStampFields(stamp, fields);
  const std::int32_t instant = Convert(fields[0], fields[1], fields[2], fields[3], fields[4]);
  // The hour is remembered when its stamp reads plainly and its instants run on second by second
  // from hh:00:00 to hh:59:59: no change of the clock, nor of the year, lies within it.
  fast_head_ = fast_mask_ = 0;
  std::uint64_t tail;
  std::memcpy(&tail, stamp + 8, sizeof tail);
  if (kelpa::HasPlainFields(stamp) && PlainMinutesAndSeconds(tail) && instant != 0 &&
      last_candidate_ != nullptr && last_candidate_->uniform) {
    // The year chosen for hh:00:00 holds up to hh:59:59 when that still lies at or before the
    // anchor; a later candidate year never comes first for a later time.
    // The whole day, when all of it lies at or before the anchor; else the stamp's hour.
    const UnixSeconds day_start = last_candidate_->day_start;
    const UnixSeconds hour_start = day_start + UnixSeconds{fields[2]} * 3600;
    const bool whole_day = day_start + kSecondsPerDay - 1 <= latest_local_;
    const UnixSeconds start = (whole_day ? day_start : hour_start) - last_candidate_->east;
    if (fields[2] < 24 && hour_start + 3599 <= latest_local_ && start >= INT32_MIN &&
        start + kSecondsPerDay - 1 <= INT32_MAX) {
      fast_mask_ = whole_day ? 0x0000FFFFFFFFFFFFull : ~std::uint64_t{0};
      fast_head_ = head & fast_mask_;
      fast_start_ = static_cast<std::int32_t>(start);
      fast_hour_seconds_ = whole_day ? 3600 : 0;
    }
  }
  return instant;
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
    // times; the zone's rules are asked only when the day lies outside the last span they gave.
    const UnixSeconds midnight = candidate.day_start;
    const auto within = [&](const OffsetSpan& span) {
      return span.begin <= midnight - span.east - kSecondsPerDay &&
             midnight + 2 * kSecondsPerDay - span.east <= span.end;
    };
    if (!within(span_)) span_ = zone_.SpanAt(zone_.FromLocal(midnight));
    candidate.offset_known = true;
    candidate.east = span_.east;
    candidate.uniform = within(span_);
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
  last_candidate_ = nullptr;
  if (day != memo_day_ || month != memo_month_) Remember(day, month);
  const UnixSeconds time_of_day = UnixSeconds{hours} * 3600 + minutes * 60 + seconds;
  for (Candidate& candidate : candidates_) {
    const UnixSeconds local = candidate.day_start + time_of_day;
    if (local <= latest_local_) {
      last_candidate_ = &candidate;
      // Calendar seconds are 32 bits wide: the years 1901 to 2037.
      const UnixSeconds instant = Resolve(candidate, local);
      return instant > INT32_MAX || instant < INT32_MIN ? 0 : static_cast<std::int32_t>(instant);
    }
  }
  return 0;  // unreachable: the last candidate lies more than a year before the anchor
}

}  // namespace kelpalog
