#include "timeconv/get_date_time.h"

#include <bit>
#include <cstring>
#include <functional>

#include "scan/find_byte.h"
#include "scan/scan.h"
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

constexpr int TwoDigits(TextPos at) noexcept {
  return (at[0] - '0') * 10 + (at[1] - '0');
}

// A zero byte for each byte of `bytes` that is a decimal digit, without carries between bytes.
constexpr std::uint64_t ZeroWhereDigit(std::uint64_t bytes) noexcept {
  return ((bytes & 0xF0F0F0F0F0F0F0F0ull) ^ 0x3030303030303030ull) |
         (((bytes & 0x0F0F0F0F0F0F0F0Full) + 0x0606060606060606ull) & 0xF0F0F0F0F0F0F0F0ull);
}

// Whether each of the stamp's five numbers is two digits, as in nearly every stamp: day and month
// at 0 and 3, hours, minutes and seconds at 6, 9 and 12, and no digit at 14 to run the seconds on.
// The stamp's 18 bytes are text, so the two 8-byte loads stay inside it.
bool HasPlainFields(TextPos stamp) noexcept {
  if constexpr (std::endian::native != std::endian::little) {
    bool plain = !IsDigit(stamp[14]);
    for (const int at : {0, 1, 3, 4, 6, 7, 9, 10, 12, 13}) plain = plain && IsDigit(stamp[at]);
    return plain;
  }
  std::uint64_t low;
  std::uint64_t high;
  std::memcpy(&low, stamp, sizeof low);  // bytes 0 to 7, the lowest first
  std::memcpy(&high, stamp + 8, sizeof high);
  const std::uint64_t low_digits = ZeroWhereDigit(low);
  const std::uint64_t high_digits = ZeroWhereDigit(high);
  return (low_digits & 0xFFFF00FFFF00FFFFull) == 0 && (high_digits & 0x0000FFFF00FFFF00ull) == 0 &&
         (high_digits & 0x00FF000000000000ull) != 0;
}

}  // namespace

void ReadStampFields(TextPos stamp, std::int32_t (&fields)[5]) noexcept {
  constexpr int kFieldOffsets[5] = {0, 3, 6, 9, 12};
  const bool plain = HasPlainFields(stamp);
  for (int field = 0; field < 5; ++field) {
    const TextPos at = stamp + kFieldOffsets[field];
    fields[field] = plain ? TwoDigits(at) : ReadNumber(at);
  }
}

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
