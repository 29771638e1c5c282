/*
 * Turns ISO 8601 text into Unix seconds or date parts, and seconds and integers into text. The
 * readers take a string_view by reference and cut what they accept off its front, so the order of
 * their calls is the grammar, and the public parsers refuse what is left over. The writers put
 * bytes at a pointer and return the end, which the next writer starts from. The Append functions
 * run them on a stack buffer, while IsoUtcWriter keeps the last day's date text between calls.
 */
#include "cli/time/iso_time.h"

#include <array>
#include <bit>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>

#include "cli/base/decimal.h"

namespace kelpalog {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::sys_seconds;
using std::chrono::year_month_day;

// Reads exactly `count` ASCII digits.
bool ReadDigits(std::string_view& text, std::size_t count, int& value) {
  // On failure the text keeps its length, but value may already hold the digits before the bad
  // one, so callers use it only after true.
  if (text.size() < count) return false;
  value = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
  }
  text.remove_prefix(count);
  return true;
}

// A mismatch leaves the text as it was, so a caller can try one separator after another or treat
// the character as optional.
bool Skip(std::string_view& text, char wanted) {
  if (text.empty() || text.front() != wanted) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<year_month_day> ReadDate(std::string_view& text) {
  int year = 0;
  int month = 0;
  int day = 0;
  if (!ReadDigits(text, 4, year) || !Skip(text, '-') || !ReadDigits(text, 2, month) ||
      !Skip(text, '-') || !ReadDigits(text, 2, day)) {
    return std::nullopt;
  }
  const year_month_day date{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                            std::chrono::day{unsigned(day)}};
  // Digits alone do not make a day: 2025-02-30 gets this far and is refused, 2024-02-29 passes.
  if (!date.ok()) return std::nullopt;
  return date;
}

// "Z", or +hh, +hhmm, +hh:mm (or '-'), as seconds east of UTC; the whole rest of the text.
std::optional<std::int32_t> ReadZoneOffset(std::string_view text) {
  if (text == "Z" || text == "z") return 0;
  if (text.empty()) return std::nullopt;
  const char sign = text.front();
  if (sign != '+' && sign != '-') return std::nullopt;
  text.remove_prefix(1);
  int hours = 0;
  int minutes = 0;
  if (!ReadDigits(text, 2, hours)) return std::nullopt;
  if (!text.empty()) {
    // The result is ignored because the colon is optional: "+0530" and "+05:30" read alike, while
    // "+05:" fails on the missing digits.
    Skip(text, ':');
    if (!ReadDigits(text, 2, minutes) || !text.empty()) return std::nullopt;
  }
  if (hours > 23 || minutes > 59) return std::nullopt;
  const std::int32_t east = hours * 3600 + minutes * 60;
  // The sign covers hours and minutes together: "-05:30" is 19800 seconds, negated to -19800.
  return sign == '-' ? -east : east;
}

// Writes value with zeros in front up to width digits; returns the end.
char* PutPadded(char* at, std::int64_t value, int width) {
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  // Only short values are padded; a longer one is written whole, so the year 12025 takes five
  // digits.
  for (auto length = end - digits; length < width; ++length) *at++ = '0';
  for (const char* digit = digits; digit != end; ++digit) *at++ = *digit;
  return at;
}

// "hh:mm:ss" of a second of the day.
char* PutTimeOfDay(char* at, unsigned of_day) {  // of_day: [0, 86399]
  // Each remainder comes from a subtraction: 86399 gives 1439 minutes and 23 hours, then 1439 -
  // 1380 = 59 and 86399 - 86340 = 59.
  const unsigned minutes = of_day / 60;
  const unsigned hours = minutes / 60;
  PutTwoDigits(at, hours);
  at[2] = ':';
  PutTwoDigits(at + 3, minutes - hours * 60);
  at[5] = ':';
  PutTwoDigits(at + 6, of_day - minutes * 60);
  return at + 8;
}

struct DayAndTime {
  sys_days day;
  unsigned of_day;  // [0, 86399]
};

DayAndTime SplitDay(UnixSeconds seconds) {
  const sys_seconds instant{std::chrono::seconds{seconds}};
  // floor, not a cast that truncates towards zero, keeps of_day from going negative before 1970:
  // -1 is second 86399 of 1969-12-31.
  const sys_days day = std::chrono::floor<days>(instant);
  return {day, static_cast<unsigned>((instant - day).count())};
}

// "YYYY-MM-DD" and the separator. The year is chrono's, [-32767, 32767], so the text is at most
// 14 bytes: the month and day are always [1, 12] and [1, 31].
char* PutDate(char* at, sys_days day, char separator) {
  const year_month_day date{day};
  at = PutPadded(at, int(date.year()), 4);
  *at++ = '-';
  at = PutPadded(at, unsigned(date.month()), 2);
  *at++ = '-';
  at = PutPadded(at, unsigned(date.day()), 2);
  *at++ = separator;
  return at;
}

}  // namespace

std::optional<kelpa::DateParts> ParseIsoDate(std::string_view text) {
  const auto date = ReadDate(text);
  if (!date || !text.empty()) return std::nullopt;
  kelpa::DateParts parts;
  parts.year = int(date->year());
  parts.month = static_cast<std::int8_t>(unsigned(date->month()));
  parts.day = static_cast<std::int8_t>(unsigned(date->day()));
  return parts;
}

std::optional<IsoDateTime> ParseIsoDateTime(std::string_view text) {
  const auto date = ReadDate(text);
  if (!date) return std::nullopt;
  if (!Skip(text, 'T') && !Skip(text, 't') && !Skip(text, ' ')) return std::nullopt;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  if (!ReadDigits(text, 2, hours) || !Skip(text, ':') || !ReadDigits(text, 2, minutes)) {
    return std::nullopt;
  }
  // Seconds may be left out and then stay 0, but a colon with no two digits after it is refused.
  if (Skip(text, ':') && !ReadDigits(text, 2, seconds)) return std::nullopt;
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  const UnixSeconds midnight = sys_seconds{sys_days{*date}}.time_since_epoch().count();
  IsoDateTime written{midnight + hours * 3600 + minutes * 60 + seconds, std::nullopt};
  // With no offset written, east stays unset, which tells a wall-clock time from one ending in
  // 'Z', whose east is 0.
  if (text.empty()) return written;
  written.east = ReadZoneOffset(text);
  if (!written.east) return std::nullopt;
  return written;
}

std::optional<UnixSeconds> ParseIsoInstant(std::string_view text) {
  const auto written = ParseIsoDateTime(text);
  if (!written || !written->east) return std::nullopt;
  // East of Greenwich the wall clock is ahead, so the offset is taken away: 03:00 at +03:00 is
  // 10800 - 10800, midnight UTC.
  return written->wall - *written->east;
}

char* PutIsoUtc(char* at, UnixSeconds seconds, bool compact_zulu) {
  const DayAndTime split = SplitDay(seconds);
  at = PutDate(at, split.day, compact_zulu ? 'T' : ' ');
  at = PutTimeOfDay(at, split.of_day);
  if (compact_zulu) *at++ = 'Z';
  return at;
}

char* PutIsoDate(char* at, UnixSeconds seconds, char separator) {
  return PutDate(at, SplitDay(seconds).day, separator);
}

char* IsoUtcWriter::Put(char* at, UnixSeconds seconds) {
  // Unsigned, so that the distance cannot overflow whatever the two times are.
  std::uint64_t of_day =
      static_cast<std::uint64_t>(seconds) - static_cast<std::uint64_t>(day_start_);
  // One comparison catches both sides of the kept day, as a time before it wraps to a huge
  // distance. have_day_ is needed since day_start_ begins at 0, and a first time on 1970-01-01
  // would otherwise be written with an empty date.
  if (!have_day_ || of_day >= 86400) {
    const DayAndTime split = SplitDay(seconds);
    day_length_ = static_cast<std::size_t>(PutDate(day_text_, split.day, separator_) - day_text_);
    day_start_ = static_cast<UnixSeconds>(static_cast<std::uint64_t>(seconds) - split.of_day);
    have_day_ = true;
    of_day = split.of_day;
  }
  // All 16 bytes are copied, a fixed size whatever the date's length; the time of day then starts
  // at day_length_, over the unused tail. The buffer must therefore have room past the date.
  std::memcpy(at, day_text_, sizeof day_text_);
  at = PutTimeOfDay(at + day_length_, static_cast<unsigned>(of_day));
  if (zulu_) *at++ = 'Z';
  return at;
}

namespace {

// ":mm:ss" of the seconds past a whole hour, [0, 3599].
char* PutMinutesAndSeconds(char* at, std::uint32_t seconds) {
  const std::uint32_t minutes = seconds / 60;
  at[0] = ':';
  PutTwoDigits(at + 1, minutes);
  at[3] = ':';
  PutTwoDigits(at + 4, seconds - minutes * 60);
  return at + 6;
}

// A clock of ten hours or more, apart so that the common clock's code saves no registers for it.
[[gnu::noinline]] char* PutLongClock(char* at, std::uint32_t seconds) {
  // 90061 seconds are 25 hours and 61 seconds over: "25:01:01".
  const std::uint32_t hours = seconds / 3600;
  return PutMinutesAndSeconds(PutDecimal(at, hours), seconds - hours * 3600);
}

}  // namespace

char* PutClock(char* at, std::int32_t seconds) {
  std::uint32_t value = static_cast<std::uint32_t>(seconds);  // the magnitude, INT32_MIN's too
  if (seconds < 0) {
    *at++ = '-';
    value = 0u - value;
  }
  // Nearly every clock is under ten hours: one digit, without PutDecimal's general work.
  if (value >= 36000) return PutLongClock(at, value);
  // At most 35999 / 3600 = 9 here, so the hour is a single digit.
  const std::uint32_t hours = value / 3600;
  *at = static_cast<char>('0' + hours);
  return PutMinutesAndSeconds(at + 1, value - hours * 3600);
}

char* PutInteger(char* at, std::int64_t value) {
  // The magnitude, unsigned so that INT64_MIN's negates too.
  std::uint64_t magnitude = static_cast<std::uint64_t>(value);
  if (value < 0) {
    *at++ = '-';
    magnitude = 0u - magnitude;
  }
  // PutDecimal is given 32 bits, so larger magnitudes go to to_chars. The largest, 2^63, has 19
  // digits and fits the 20 bytes allowed, after a '-' too.
  if (magnitude > UINT32_MAX) return std::to_chars(at, at + 20, magnitude).ptr;
  return PutDecimal(at, static_cast<std::uint32_t>(magnitude));
}

void AppendIsoUtc(std::string& out, UnixSeconds seconds, bool compact_zulu) {
  // The writer may touch bytes past its text, so it works in a full kPutRoom buffer and only the
  // part up to the returned end is appended.
  char text[kPutRoom];
  out.append(text, PutIsoUtc(text, seconds, compact_zulu));
}

void AppendClock(std::string& out, std::int32_t seconds) {
  char text[kPutRoom];
  out.append(text, PutClock(text, seconds));
}

void AppendInteger(std::string& out, std::int64_t value) {
  char text[kPutRoom];
  out.append(text, PutInteger(text, value));
}

}  // namespace kelpalog
