#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "timeconv/date_parts.h"

namespace kelpalog {

// Seconds since 1970-01-01 00:00:00 UTC, wider than the core's 32-bit calendar seconds so that any
// date an option accepts fits.
using UnixSeconds = std::int64_t;

inline constexpr UnixSeconds kSecondsPerDay = 86400;

// value / divisor rounded down, also below zero; divisor > 0.
constexpr UnixSeconds FloorDiv(UnixSeconds value, UnixSeconds divisor) {
  return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

// "YYYY-MM-DD" naming a real day of the Gregorian calendar; nullopt for anything else.
std::optional<kelpa::DateParts> ParseIsoDate(std::string_view text);

// What a bare date stands for where an instant is wanted.
enum class BareDate { kStartOfDay, kEndOfDay };

// An ISO 8601 date-time as written: YYYY-MM-DD, 'T' (or a space), hh:mm or hh:mm:ss, then
// optionally 'Z' or an offset +hh:mm, +hhmm or +hh.
struct IsoDateTime {
  UnixSeconds wall;                  // the date and time, counted as if they were UTC
  std::optional<std::int32_t> east;  // the offset written after them ('Z': 0), if any
};
std::optional<IsoDateTime> ParseIsoDateTime(std::string_view text);

// The instant an ISO 8601 date-time with 'Z' or an offset names. Nullopt for anything else, a
// date-time without an offset too: that is a wall-clock time, which only a zone places.
std::optional<UnixSeconds> ParseIsoInstant(std::string_view text);

// "2025-12-31T23:59:59Z", or with a space separator and no zone letter "2025-12-31 23:59:59".
void AppendIsoUtc(std::string& out, UnixSeconds seconds, bool compact_zulu = true);

// A clock in seconds as H:MM:SS (hours unbounded, a leading '-' when negative).
void AppendClock(std::string& out, std::int32_t seconds);

// A decimal integer.
void AppendInteger(std::string& out, std::int64_t value);

// The same texts written into a caller's buffer with room for kPutRoom bytes from `at` (bytes
// past the text may be overwritten); each returns the end of the text.
inline constexpr std::size_t kPutRoom = 32;
char* PutIsoUtc(char* at, UnixSeconds seconds, bool compact_zulu = true);
char* PutClock(char* at, std::int32_t seconds);
char* PutInteger(char* at, std::int64_t value);

// "YYYY-MM-DD" of the day an instant falls on, and `separator` after it: at most 14 bytes, the
// year possibly longer or signed.
char* PutIsoDate(char* at, UnixSeconds seconds, char separator);

// PutIsoUtc for a stream of times that mostly fall on the day of the one before, as a log's do:
// the date part of the last day is kept as text and only the time of day is formatted.
class IsoUtcWriter {
 public:
  explicit IsoUtcWriter(bool compact_zulu = true)
      : separator_(compact_zulu ? 'T' : ' '), zulu_(compact_zulu) {}
  // The date and the time joined by `separator`, and a 'Z' after them when `zulu`.
  IsoUtcWriter(char separator, bool zulu) : separator_(separator), zulu_(zulu) {}
  char* Put(char* at, UnixSeconds seconds);

 private:
  char separator_;
  bool zulu_;
  bool have_day_ = false;
  UnixSeconds day_start_ = 0;
  char day_text_[16] = {};  // "YYYY-MM-DDT", the year possibly longer or signed
  std::size_t day_length_ = 0;
};

}  // namespace kelpalog
