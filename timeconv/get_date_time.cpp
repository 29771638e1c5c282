#include "timeconv/get_date_time.h"

#include "parse/find_byte.h"
#include "parse/scan.h"
#include "timeconv/calendar.h"
#include "timeconv/platform.h"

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

std::int32_t GetDateTime(TextPos text_start, TextPos pos, const ZoneSettings& zone,
                         DateSource today) noexcept {
  return StampToCalendarSeconds(FindStampLineStart(text_start, pos), zone, today);
}

std::int32_t StampToCalendarSeconds(TextPos stamp, const ZoneSettings& zone,
                                    DateSource today) noexcept {
  if (stamp == nullptr) return 0;
  const DateParts now = today.Today();

  DateParts date;
  date.year = now.year;
  date.day = LowSigned8(ReadNumber(stamp));
  date.month = LowSigned8(ReadNumber(stamp + 3));
  // Only the month decides: a stamp of a later month than today's was written last year.
  if (date.month > now.month) {
    date.year = static_cast<std::int32_t>(static_cast<std::uint32_t>(now.year) - 1u);
  }

  ClockParts clock;
  clock.hour = LowUnsigned8(ReadNumber(stamp + 6));
  clock.minute = LowUnsigned8(ReadNumber(stamp + 9));
  clock.second = LowUnsigned8(ReadNumber(stamp + 12));
  return LocalToCalendarSeconds(date, clock, zone);
}

DateSource SystemDateSource() noexcept {
  return DateSource([](const void*) noexcept { return GetCurrentDate(); }, nullptr);
}

}  // namespace kelpa
