#pragma once

#include <cstdint>

#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"
#include "scan/text.h"
#include "timeconv/stamp_converter.h"

namespace kelpalog {

// kelpalog's own reading of stamps: the year from the moment the log was last written, the
// local time by the real rules of the zone the stamps were written in.
//
// The year rule: a stamp lies at or before its log's anchor (the moment the log was last
// written), so it takes the latest year that puts it there, by month, day and time. A day of
// leeway allows for a clock that ran a little ahead of the one that dated the file. Each stamp's
// year depends on the stamp and the anchor alone, so segments of a log can be read in any order.
//
// A stamp whose day is not 1 to 31 or whose month is not 1 to 12 has no time (0). A day past its
// month's end counts on into the next month, as the plug-in counts it.
class ZonedStamps {
 public:
  static constexpr UnixSeconds kLeeway = 86400;

  // `zone` must outlive the converter.
  ZonedStamps(const TimeZone& zone, UnixSeconds anchor);

  // A new anchor, for a log that is still being written (--follow): now, as it goes on.
  void Reanchor(UnixSeconds anchor);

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
  void Remember(std::int32_t day, std::int32_t month) noexcept;
  UnixSeconds Resolve(Candidate& candidate, UnixSeconds local) noexcept;

  const TimeZone& zone_;
  UnixSeconds latest_local_;  // the anchor's local time and the leeway
  std::int32_t anchor_year_;

  // The memo: the last stamp day looked at, and its candidates.
  std::int32_t memo_day_ = 0;
  std::int32_t memo_month_ = 0;
  Candidate candidates_[kCandidates];
};

}  // namespace kelpalog
