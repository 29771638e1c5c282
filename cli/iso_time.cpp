/*
 * Turns ISO 8601 dates and date-times into calendar parts or Unix seconds, and appends instants,
 * clocks and integers to strings. The readers share a string_view as their cursor: a step that
 * succeeds cuts what it read off the front, so the next one starts there, and a caller that wants
 * the whole text checks that nothing is left. Bad text gives nullopt, not an exception. The
 * writers append plain ASCII that does not depend on the locale.
 */
#include "cli/iso_time.h"

#include <charconv>
#include <chrono>

namespace kelpalog {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::sys_seconds;
using std::chrono::year_month_day;

// Reads exactly `count` ASCII digits.
bool ReadDigits(std::string_view& text, std::size_t count, int& value) {
  // A failure leaves text uncut, but value may hold the digits before the bad one, so it counts
  // only after true.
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

// On false the text is untouched, so a caller can try one separator after another or treat one as
// optional.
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
  // The digits alone would let 2025-02-29 or a month 13 through; ok() checks them against the
  // calendar.
  if (!date.ok()) return std::nullopt;
  return date;
}

// "Z", or +hh, +hhmm, +hh:mm (or '-'), as seconds east of UTC; the whole rest of the text.
std::optional<int> ReadZoneOffset(std::string_view text) {
  if (text.empty()) return 0;
  if (text == "Z" || text == "z") return 0;
  const char sign = text.front();
  if (sign != '+' && sign != '-') return std::nullopt;
  text.remove_prefix(1);
  int hours = 0;
  int minutes = 0;
  if (!ReadDigits(text, 2, hours)) return std::nullopt;
  if (!text.empty()) {
    // The result is ignored because the colon is optional: +0330 and +03:30 both give 12600.
    Skip(text, ':');
    if (!ReadDigits(text, 2, minutes) || !text.empty()) return std::nullopt;
  }
  if (hours > 23 || minutes > 59) return std::nullopt;
  const int east = hours * 3600 + minutes * 60;
  return sign == '-' ? -east : east;
}

// Writes value with zeros in front up to width digits; returns the end.
char* PutPadded(char* at, std::int64_t value, int width) {
  // 24 bytes hold any 64-bit value with its sign. Width is a minimum, a longer number is written
  // in full, and the caller's buffer must have the room.
  char digits[24];
  const char* const end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (auto length = end - digits; length < width; ++length) *at++ = '0';
  for (const char* digit = digits; digit != end; ++digit) *at++ = *digit;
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

std::optional<UnixSeconds> ParseIsoInstant(std::string_view text, BareDate bare_date) {
  const auto date = ReadDate(text);
  if (!date) return std::nullopt;
  const UnixSeconds midnight = sys_seconds{sys_days{*date}}.time_since_epoch().count();
  // The last whole second of the day, so that an inclusive upper bound covers all of it.
  if (text.empty()) return bare_date == BareDate::kStartOfDay ? midnight : midnight + 86399;

  if (!Skip(text, 'T') && !Skip(text, 't') && !Skip(text, ' ')) return std::nullopt;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  if (!ReadDigits(text, 2, hours) || !Skip(text, ':') || !ReadDigits(text, 2, minutes)) {
    return std::nullopt;
  }
  // The seconds may be left out, but a second colon must bring two digits.
  if (Skip(text, ':') && !ReadDigits(text, 2, seconds)) return std::nullopt;
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  const auto east = ReadZoneOffset(text);
  if (!east) return std::nullopt;
  // Clocks east of UTC run ahead, so the offset comes off: 16:43:42+03:00 less 10800 seconds is
  // 13:43:42 UTC.
  return midnight + hours * 3600 + minutes * 60 + seconds - *east;
}

void AppendIsoUtc(std::string& out, UnixSeconds seconds, bool compact_zulu) {
  const sys_seconds instant{std::chrono::seconds{seconds}};
  // floor, not truncation, keeps of_day from going negative before 1970: -1 gives 1969-12-31 and
  // 86399.
  const sys_days day = std::chrono::floor<days>(instant);
  const year_month_day date{day};
  const std::int64_t of_day = (instant - day).count();  // [0, 86399]
  char text[48];  // the year may run to 7 characters with its sign, the rest is 16
  char* at = PutPadded(text, int(date.year()), 4);
  *at++ = '-';
  at = PutPadded(at, unsigned(date.month()), 2);
  *at++ = '-';
  at = PutPadded(at, unsigned(date.day()), 2);
  *at++ = compact_zulu ? 'T' : ' ';
  at = PutPadded(at, of_day / 3600, 2);
  *at++ = ':';
  at = PutPadded(at, of_day / 60 % 60, 2);
  *at++ = ':';
  at = PutPadded(at, of_day % 60, 2);
  if (compact_zulu) *at++ = 'Z';
  out.append(text, at);
}

void AppendClock(std::string& out, std::int32_t seconds) {
  std::int64_t value = seconds;  // wide, so that the most negative value negates
  char text[32];
  char* at = text;
  // The sign is written once and the parts are taken from the magnitude: -75 becomes -0:01:15.
  if (value < 0) {
    *at++ = '-';
    value = -value;
  }
  at = PutPadded(at, value / 3600, 1);
  *at++ = ':';
  at = PutPadded(at, value / 60 % 60, 2);
  *at++ = ':';
  at = PutPadded(at, value % 60, 2);
  out.append(text, at);
}

void AppendInteger(std::string& out, std::int64_t value) {
  char text[24];
  out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

}  // namespace kelpalog
