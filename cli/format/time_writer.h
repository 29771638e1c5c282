#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "cli/base/decimal.h"
#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"
#include "cli/time/zone_time.h"

namespace kelpalog {

// Writes items' times as the output shows them: the stamps' own wall clock with the offset in
// force ("2026-01-02T16:43:42+03:00"), or with --utc in UTC ("2026-01-02T13:43:42Z"). The
// table puts a space between date and time and, in UTC, no zone letter. A spreadsheet takes a
// time for a date only without its offset ("2026-01-02 16:43:42"): PutOffset gives that apart.
//
// A log's times fall on few days: the whole text of the last one's day, with its offset, is kept,
// and for any time of that day under that offset only the clock's six digits are written in.
enum class TimeForm { kIso, kTable, kWithoutOffset };

class TimeWriter {
 public:
  // `zone` (null for UTC) must outlive the writer.
  TimeWriter(const TimeZone* zone, TimeForm form)
      : zone_(zone),
        separator_(form == TimeForm::kIso ? 'T' : ' '),
        zulu_(form == TimeForm::kIso && zone == nullptr),
        offset_shown_(form != TimeForm::kWithoutOffset) {}

  // Room as for PutIsoUtc: kPutRoom bytes from `at`.
  char* Put(char* at, UnixSeconds utc) {
    // Unsigned, so that the distance cannot overflow whatever the two times are.
    if (static_cast<std::uint64_t>(utc) - static_cast<std::uint64_t>(kept_from_) >= kept_length_) {
      Keep(utc);
    }
    static_assert(sizeof text_ <= kPutRoom);
    std::memcpy(at, text_, sizeof text_);
    PutTimeOfDayDigits(at + clock_at_, static_cast<std::uint32_t>(utc - midnight_));
    return at + length_;
  }

  // The UTC offset of the time last Put, "+03:00" (UTC's is "+00:00"): kPutRoom bytes from `at`.
  char* PutOffset(char* at) const { return PutUtcOffset(at, east_); }

 private:
  // The digits of a second of the day, [0, 86399], into "hh:mm:ss" whose colons are in place.
  static void PutTimeOfDayDigits(char* at, std::uint32_t of_day) {
    const std::uint32_t minutes = of_day / 60;
    const std::uint32_t hours = minutes / 60;
    PutTwoDigits(at, hours);
    PutTwoDigits(at + 3, minutes - hours * 60);
    PutTwoDigits(at + 6, of_day - minutes * 60);
  }

  // Makes the text of the day `utc` falls on, in the offset in force then.
  void Keep(UnixSeconds utc);

  const TimeZone* zone_;
  char separator_;
  bool zulu_;
  bool offset_shown_;
  std::int32_t east_ = 0;  // the offset of the kept text, in seconds east of UTC
  // The instants the kept text holds for: one local day, or the part of it with one offset.
  UnixSeconds kept_from_ = 0;
  std::uint64_t kept_length_ = 0;
  UnixSeconds midnight_ = 0;  // the instant of the day's local 00:00:00 in its offset
  std::size_t clock_at_ = 0;  // where "hh:mm:ss" begins in the text
  std::size_t length_ = 0;
  char text_[32] = {};  // "YYYY-MM-DDThh:mm:ss+03:00", the year possibly longer or signed
};

}  // namespace kelpalog
