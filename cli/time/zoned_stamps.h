#pragma once

#include <cstdint>

#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"
#include "cli/time/year_plan.h"
#include "scan/text.h"
#include "timeconv/stamp_converter.h"

namespace kelpalog {

// kelpalog's own reading of stamps: the year from the moment the log was last written, the
// local time by the real rules of the zone the stamps were written in.
//
// The year rule: given a YearPlan of the whole log (a file, a compressed file), a stamp takes the
// year the plan gives its offset, from the log's own order. Else (a pipe, a compressed file, a
// followed log) a stamp lies at or before its log's anchor (the moment the log was last written,
// or now), so it takes the latest year that puts it there, by month, day and time; the leeway
// allows for a zone that may not be the writer's. Either way each stamp's year depends on the
// stamp alone, so segments of a log can be read in any order.
//
// A stamp whose day is not 1 to 31 or whose month is not 1 to 12 has no time (0). A day past its
// month's end counts on into the next month, as the plug-in counts it.
class ZonedStamps {
 public:
  // `zone` (and `plan`, when given) must outlive the converter. The plan is looked at from the
  // first stamp on: it may be made after the converter.
  ZonedStamps(const TimeZone& zone, UnixSeconds anchor, UnixSeconds leeway,
              const YearPlan* plan = nullptr);
  ZonedStamps(const ZonedStamps&) = delete;  // it points into itself
  ZonedStamps& operator=(const ZonedStamps&) = delete;

  // A new anchor, for a log that is still being written (--follow): now, as it goes on.
  void Reanchor(UnixSeconds anchor);

  // Where the plan's offsets lie: the stamp at address `origin` + k is the log's byte k. Told
  // before each call, since a window that copies its bytes in moves them.
  void PlanAt(std::uintptr_t origin) noexcept {
    if (origin == origin_) return;
    origin_ = origin;
    // The year's addresses are worked out anew at the next stamp.
    if (plan_ != nullptr && plan_->Ready()) year_from_ = year_to_ = 0;
  }

  // For the record walk; one per walk, since it keeps a memo.
  kelpa::StampConverter Converter() noexcept { return kelpa::StampConverter(&ConvertStamp, this); }

  // The instant of a stamp's fields, or 0 when they name no time.
  std::int32_t Convert(std::int32_t day, std::int32_t month, std::int32_t hours,
                       std::int32_t minutes, std::int32_t seconds) noexcept;

 private:
  // One of the years a stamp may fall in: the anchor's local year, the year after it (within
  // the leeway of the year's end) and the year before.
  struct Candidate {
    UnixSeconds day_start = 0;  // the stamp's local day's midnight in that year, as if UTC
    bool offset_known = false;
    bool uniform = false;  // no change of the clock within a day of that local day
    std::int32_t east = 0;
  };
  static constexpr int kCandidates = 4;  // the year after, the anchor's, two before (a 29/02)

  static std::int32_t ConvertStamp(void* context, kelpa::TextPos stamp) noexcept;
  std::int32_t ConvertNewHour(kelpa::TextPos stamp, std::uint64_t head) noexcept;
  void Remember(std::int32_t day, std::int32_t month) noexcept;
  UnixSeconds Resolve(Candidate& candidate, UnixSeconds local) noexcept;

  // The plan's year for the stamp at `stamp`: every stamp of it takes that year.
  void TakeYearOf(kelpa::TextPos stamp) noexcept;
  void LeavePlan() noexcept;

  const TimeZone& zone_;
  UnixSeconds leeway_;
  const YearPlan* plan_;
  int plan_year_ = 0;  // the year the candidates were worked out for (0: none)
  // The addresses of the stamps that share the last stamp's year: the day or hour remembered
  // below holds only among them (a log may hold the same day in two years).
  std::uintptr_t year_from_ = 0;
  std::uintptr_t year_to_ = UINTPTR_MAX;
  std::uintptr_t origin_ = 0;  // the address of the plan's offset 0 (it may wrap)
  UnixSeconds anchor_ = 0;
  UnixSeconds latest_local_;  // the anchor's local time and the leeway
  std::int32_t anchor_year_;

  // The last stamp day, or hour, whose instants are linear in the stamp's time (no change of the
  // clock or of the year within a day of it, or within the hour): its first bytes "DD/MM " or
  // "DD/MM hh" under `fast_mask_` (0 while there is none), and the instant of its start. Stamps
  // of one day share it at the cost of a comparison.
  std::uint64_t fast_head_ = 0;
  std::uint64_t fast_mask_ = 0;
  std::int32_t fast_start_ = 0;
  std::int32_t fast_hour_seconds_ = 0;  // 3600 for a day, 0 for an hour (its start holds it)
  // The last offset the zone's rules gave and how long it holds, so that a new day within it
  // asks them nothing.
  OffsetSpan span_{0, 0, 0};

  // The memo: the last stamp day looked at, and its candidates.
  std::int32_t memo_day_ = 0;
  std::int32_t memo_month_ = 0;
  Candidate candidates_[kCandidates];
  const Candidate* last_candidate_ = nullptr;  // the one the last Convert chose, if any
};

}  // namespace kelpalog
