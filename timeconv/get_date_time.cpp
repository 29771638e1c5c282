#include "timeconv/get_date_time.h"

#include <cstring>
#include <functional>

#include "scan/find_byte.h"
#include "scan/scan.h"
#include "timeconv/calendar.h"
#include "timeconv/platform.h"
#include "timeconv/stamp_fields.h"

namespace kelpa {
namespace {

constexpr std::int8_t LowSigned8(std::int32_t value) noexcept {
  return static_cast<std::int8_t>(value);  // keeps the low 8 bits
}
constexpr std::uint8_t LowUnsigned8(std::int32_t value) noexcept {
  return static_cast<std::uint8_t>(value);
}

}  // namespace

TextPos FindStampLineStart(TextPos text_start, TextPos pos) noexcept {
  if (IsStampLine(pos)) return pos;
  TextPos line_start = pos;
  if (*pos == kLineFeed) {
    line_start = pos + 1;  // a line feed at pos ends its line: the next line is meant
  } else {
    line_start = FindLineStart(text_start, pos);
  }
  return IsStampLine(line_start) ? line_start : nullptr;
}

TextPos FindStampLineStart(TextPos near_start, TextStartQuery far_start, TextPos pos) noexcept {
  if (IsStampLine(pos)) return pos;
  if (*pos == kLineFeed) return IsStampLine(pos + 1) ? pos + 1 : nullptr;  // the next line is meant
  TextPos line_start = FindLineStart(near_start, pos);
  if (line_start == near_start) {
    // No line feed or NUL between near_start and pos: the line may begin further back. A bound
    // that is no lower (the query failed) leaves near_start as the line's start.
    const TextPos far = far_start(pos);
    if (std::less<>{}(far, near_start)) line_start = FindLineStart(far, near_start);
  }
  return IsStampLine(line_start) ? line_start : nullptr;
}

std::int32_t GetDateTime(TextPos text_start, TextPos pos, const ZoneSettings& zone,
                         DateSource today) noexcept {
  return StampToCalendarSeconds(FindStampLineStart(text_start, pos), zone, today);
}

std::int32_t GetDateTime(TextPos near_start, TextStartQuery far_start, TextPos pos,
                         const ZoneSettings& zone, DateSource today) noexcept {
  return StampToCalendarSeconds(FindStampLineStart(near_start, far_start, pos), zone, today);
}

std::int32_t StampToCalendarSeconds(TextPos stamp, const ZoneSettings& zone,
                                    DateSource today) noexcept {
  if (stamp == nullptr) return 0;
  const DateParts now = today.Today();

  std::int32_t fields[5];
  ReadStampFields(stamp, fields);
  DateParts date;
  date.year = now.year;
  date.day = LowSigned8(fields[0]);
  date.month = LowSigned8(fields[1]);
  // Only the month decides: a stamp of a later month than today's was written last year.
  if (date.month > now.month) {
    date.year = static_cast<std::int32_t>(static_cast<std::uint32_t>(now.year) - 1u);
  }

  ClockParts clock;
  clock.hour = LowUnsigned8(fields[2]);
  clock.minute = LowUnsigned8(fields[3]);
  clock.second = LowUnsigned8(fields[4]);
  return LocalToCalendarSeconds(date, clock, zone);
}

DateSource SystemDateSource() noexcept {
  return DateSource([](const void*) noexcept { return GetCurrentDate(); }, nullptr);
}

}  // namespace kelpa

namespace kelpa {

std::int32_t StampToCalendarSeconds(TextPos stamp, const ZoneSettings& zone, DateSource today,
                                    StampHourMemo& memo) noexcept {
  if (stamp == nullptr || !HasPlainFields(stamp)) return StampToCalendarSeconds(stamp, zone, today);
  const DateParts now = today.Today();
  std::uint64_t head;
  std::memcpy(&head, stamp, sizeof head);  // "DD/MM hh": the stamp's 18 bytes are text
  // Without daylight saving, the seconds are linear in the hour too (the hour's two digits may
  // read up to 99, and the sum wraps as the calendar computation does): one memo serves the
  // whole day, which matters for logs with a record or two per hour.
  const int hour = TwoDigits(stamp + 6);
  const std::uint64_t key = zone.daylight ? head : head & 0x0000FFFFFFFFFFFFull;  // "DD/MM "
  if (key != memo.stamp_head || now.year != memo.year || now.month != memo.month ||
      !(zone == memo.zone)) {
    DateParts date;
    date.day = LowSigned8(TwoDigits(stamp));
    date.month = LowSigned8(TwoDigits(stamp + 3));
    date.year = date.month > now.month
                    ? static_cast<std::int32_t>(static_cast<std::uint32_t>(now.year) - 1u)
                    : now.year;
    ClockParts hour_start;
    hour_start.hour = zone.daylight ? LowUnsigned8(hour) : 0;
    memo = {key, now.year, now.month, zone,
            static_cast<std::uint32_t>(LocalToCalendarSeconds(date, hour_start, zone))};
  }
  // Minutes and seconds add to the hour's start as they do inside the calendar computation.
  const auto minutes = static_cast<std::uint32_t>(TwoDigits(stamp + 9));
  const auto seconds = static_cast<std::uint32_t>(TwoDigits(stamp + 12));
  const std::uint32_t hours = zone.daylight ? 0u : static_cast<std::uint32_t>(hour);
  return static_cast<std::int32_t>(memo.hour_start + hours * 3600u + minutes * 60u + seconds);
}

}  // namespace kelpa
