/*
 * Finds the years of a log's stamps from the order they stand in, then answers lookups by offset.
 * OfPart scans a stretch and records where the place in the year falls back far enough to start a
 * new year, and Join chains the stretches in log order. Years are counted backwards from the last
 * stamp, so Settle has to run after the last Join and before YearAt, YearOf or Notes.
 */
#include "cli/time/year_plan.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "cli/time/zoned_stamps.h"
#include "scan/scan.h"
#include "timeconv/stamp_fields.h"

namespace kelpalog {
namespace {

// A text of 2.5 MiB is read in three stretches, with `passed` told 0, 1 MiB and 2 MiB.
constexpr std::size_t kPassStretch = 1 << 20;

// A stamp's place in a year of 366 days (29/02 has one), in seconds: what "before" means
// between two stamps of one year.
std::int32_t PlaceInYear(const std::int32_t (&fields)[5]) {
  // March starts at day 60 in every year, so 01/03 00:00:00 is always 60 * 86400 = 5184000 and
  // places compare without knowing the year.
  static constexpr std::int32_t kDaysBefore[12] = {0,   31,  60,  91,  121, 152,
                                                   182, 213, 244, 274, 305, 335};
  return (kDaysBefore[fields[1] - 1] + fields[0] - 1) * 86400 + fields[2] * 3600 + fields[3] * 60 +
         fields[4];
}

// Must hold before PlaceInYear is called, which indexes a table of twelve by the month. The clock
// fields need only fit two digits, and a day up to 31 passes in any month.
bool NamesATime(const std::int32_t (&fields)[5]) {
  return fields[0] >= 1 && fields[0] <= 31 && fields[1] >= 1 && fields[1] <= 12 && fields[2] >= 0 &&
         fields[2] <= 99 && fields[3] >= 0 && fields[3] <= 99 && fields[4] >= 0 && fields[4] <= 99;
}

// "3 days", "2 hours 5 minutes", "40 seconds".
std::string Span(std::int64_t seconds) {
  static constexpr struct {
    std::int64_t seconds;
    const char* name;
  } kUnits[] = {{86400, "day"}, {3600, "hour"}, {60, "minute"}, {1, "second"}};
  std::string text;
  for (const auto& unit : kUnits) {
    const std::int64_t count = seconds / unit.seconds;
    // What is left goes to the next smaller unit: 7500 gives 2 hours, and the remaining 300 give 5
    // minutes.
    seconds %= unit.seconds;
    if (count == 0) continue;
    if (!text.empty()) text += ' ';
    text += std::to_string(count) + " " + unit.name + (count == 1 ? "" : "s");
  }
  return text.empty() ? "0 seconds" : text;
}

std::string StampText(const std::int32_t (&fields)[5]) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d/%02d %02d:%02d:%02d", int(fields[0]), int(fields[1]),
                int(fields[2]), int(fields[3]), int(fields[4]));
  return text;
}

}  // namespace

YearPlan YearPlan::Of(const unsigned char* text, std::size_t size,
                      const std::function<void(std::size_t)>& passed) {
  // An empty range makes a plan without stamps, so the first Join that brings any takes over their
  // state whole.
  YearPlan plan = OfPart(text, size, 0, 0);
  // In stretches, so that the memory of those passed can go however long the lines are.
  for (std::size_t from = 0; from < size; from += kPassStretch) {
    // OfPart reads nothing before `from`, so the bytes up to there are finished with when this is
    // called.
    passed(from);
    plan.Join(OfPart(text, size, from, std::min(size, from + kPassStretch)));
  }
  return plan;
}

YearPlan YearPlan::OfPart(const unsigned char* text, std::size_t size, std::size_t from,
                          std::size_t to, std::size_t first_offset) {
  YearPlan plan;
  const unsigned char* const end = text + size;
  const unsigned char* const part_end = text + to;
  for (const unsigned char* p = text + from; p < part_end;) {
    const void* line_feed = std::memchr(p, '\n', static_cast<std::size_t>(part_end - p));
    if (line_feed == nullptr) break;
    p = static_cast<const unsigned char*>(line_feed) + 1;
    // Measured to the text's end, not the part's: a stamp belongs to the part that holds the line
    // feed before it, even if its own bytes lie in the next. So each is taken once.
    if (end - p < 18 || !kelpa::IsStampLine(p)) continue;
    std::int32_t fields[5];
    kelpa::ReadStampFields(p, fields);
    if (!NamesATime(fields)) continue;
    const std::size_t offset = first_offset + static_cast<std::size_t>(p - text);
    const std::int32_t place = PlaceInYear(fields);
    // Month 0 means no stamp yet, as NamesATime lets through only 1 to 12.
    if (plan.last_month_ != 0) {
      plan.StepTo(offset, place);
    } else {
      plan.first_offset_ = offset;
      plan.first_place_ = place;
    }
    plan.last_place_ = place;
    plan.last_offset_ = offset;
    std::copy(std::begin(fields), std::end(fields), plan.last_fields_);
    plan.last_month_ = fields[1];
  }
  return plan;
}

// Compares with last_place_, so it must run before that is updated. From 31/12 23:59:59 to 01/01
// 00:00:00 the place falls by 31622399, more than kHalfYear (15811200), and a year starts. From
// 10:00 back to 08:00 it falls by 7200, which is a clock set back. Equal or later places change
// nothing.
void YearPlan::StepTo(std::size_t offset, std::int32_t place) {
  if (place >= last_place_) return;
  if (last_place_ - place > kHalfYear) {
    year_starts_.push_back(offset);
  } else if (!set_back_ && last_place_ - place > kUntoldStepBack) {
    set_back_ = Step{offset, last_place_ - place};
  }
}

void YearPlan::Join(const YearPlan& later) {
  if (!later.HasStamps()) return;
  if (HasStamps()) {
    // The step across the seam comes before the later part's own, which keeps year_starts_
    // ascending for the binary searches and lets the earliest set-back win.
    StepTo(later.first_offset_, later.first_place_);
  } else {
    first_offset_ = later.first_offset_;
    first_place_ = later.first_place_;
  }
  year_starts_.insert(year_starts_.end(), later.year_starts_.begin(), later.year_starts_.end());
  if (!set_back_) set_back_ = later.set_back_;
  last_place_ = later.last_place_;
  last_offset_ = later.last_offset_;
  std::copy(std::begin(later.last_fields_), std::end(later.last_fields_), last_fields_);
  last_month_ = later.last_month_;
}

void YearPlan::Settle(const TimeZone& zone, UnixSeconds anchor, UnixSeconds leeway) {
  settled_ = true;
  if (!HasStamps()) {
    // With no stamps to go by, every lookup gives the anchor's local year.
    last_year_ = LocalDate(zone, anchor).year;
    return;
  }
  // No year plan is passed, so the last stamp gets its year from the anchor and leeway alone.
  ZonedStamps stamps(zone, anchor, leeway);
  const std::int32_t* f = last_fields_;
  last_instant_ = stamps.Convert(f[0], f[1], f[2], f[3], f[4]);
  // When Convert gives 0, the anchor stands in for the stamp's instant.
  const UnixSeconds at = last_instant_ != 0 ? last_instant_ : anchor;
  // The year is read in local time: at UTC+3, 01:00 on 01/01 is still 31/12 in UTC.
  const UnixSeconds local = at + zone.SpanAt(at).east;
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::days{FloorDiv(local, 86400)}}};
  last_year_ = int(date.year());
  // A day past the month's end that counted on into the next year belongs to the year before.
  if (f[1] == 12 && unsigned(date.month()) == 1) --last_year_;
}

int YearPlan::YearAt(std::size_t offset) const {
  const auto later = std::upper_bound(year_starts_.begin(), year_starts_.end(), offset);
  // Each year start after `offset` takes one year off. With starts at 500 and 900 and a last year
  // of 2024, offset 100 is in 2022, 500 in 2023 and 900 in 2024; upper_bound puts a year's first
  // stamp in its own year.
  return last_year_ - int(year_starts_.end() - later);
}

YearPlan::YearSpan YearPlan::YearOf(std::size_t offset) const {
  const auto later = std::upper_bound(year_starts_.begin(), year_starts_.end(), offset);
  // With the same starts, offset 600 gives 2023 from 500 to 900. The first year begins at 0 and
  // the last one runs to end_.
  return {last_year_ - int(year_starts_.end() - later),
          later == year_starts_.begin() ? 0 : later[-1],
          later == year_starts_.end() ? end_ : *later};
}

std::string YearPlan::Notes(const std::string& input, const TimeZone& zone, UnixSeconds anchor,
                            const char* anchor_words) const {
  std::string notes;
  if (set_back_) {
    notes += input + ": offset " + std::to_string(set_back_->offset) +
             ": the clock was set back by " + Span(set_back_->seconds) +
             "; the year is kept (a step back of more than half a year is a year's end), so the "
             "items before it may lie after those that follow it\n";
  }
  // last_instant_ and last_year_ are set by Settle, so the plan must be settled before this is
  // asked.
  if (HasStamps() && last_instant_ > anchor) {
    notes += input + ": offset " + std::to_string(last_offset_) + ": the last stamp, " +
             StampText(last_fields_) + " of " + std::to_string(last_year_) + ", lies " +
             Span(last_instant_ - anchor) + " after " + anchor_words +
             ": its clock ran ahead, or it was written in a zone ahead of " + zone.Name() +
             " (--tz names the log's zone; --today DATE the day it ends)\n";
  }
  return notes;
}

}  // namespace kelpalog
