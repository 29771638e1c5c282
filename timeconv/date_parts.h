#pragma once

#include <cstdint>

namespace kelpa {

// A local calendar date. Day and month are 8 bits taken as signed, so a malformed stamp's
// out-of-range value counts on instead of being rejected. The fields stand in the order the
// plug-in's code is built on, day before month, so a date is written with its fields named:
// DateParts{.year = 2026, .day = 5, .month = 1}, never {2026, 1, 5} (the 1st of May). A member
// that refused the unnamed form would change the plug-in's code: the fields are left as they are.
struct DateParts {
  std::int32_t year = 1970;  // the full year
  std::int8_t day = 1;
  std::int8_t month = 1;  // 1 for January
};

// A local clock time, each field 0 to 255. `hundredths` is never read.
struct ClockParts {
  std::uint8_t minute = 0;
  std::uint8_t hour = 0;
  std::uint8_t hundredths = 0;
  std::uint8_t second = 0;
};

// The local zone: seconds to add to local standard time to get UTC (positive west of Greenwich),
// and whether the fixed daylight-saving rule applies.
struct ZoneSettings {
  std::int32_t seconds_west = 0;
  bool daylight = false;
};

constexpr bool operator==(const ZoneSettings& a, const ZoneSettings& b) noexcept {
  return a.seconds_west == b.seconds_west && a.daylight == b.daylight;
}

// Where GetDateTime takes today's date from. It is asked only when a stamp is found: the plug-in
// asks the system on every such call, tests and the command-line reader pin a date.
class DateSource {
 public:
  using Reader = DateParts (*)(const void* context) noexcept;

  constexpr DateSource(Reader reader, const void* context) noexcept
      : reader_(reader), context_(context) {}

  // Always answers with *date, which must outlive the source.
  static constexpr DateSource Fixed(const DateParts& date) noexcept {
    return DateSource(
        [](const void* context) noexcept { return *static_cast<const DateParts*>(context); },
        &date);
  }

  DateParts Today() const noexcept { return reader_(context_); }

 private:
  Reader reader_;
  const void* context_;
};

}  // namespace kelpa
