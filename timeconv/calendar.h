#pragma once

#include <array>
#include <cstdint>

#include "timeconv/date_parts.h"

namespace kelpa {

// Days of each month, January to December, in a common year.
inline constexpr std::array<std::int8_t, 12> MonthLengths = {31, 28, 31, 30, 31, 30,
                                                             31, 31, 30, 31, 30, 31};

// Entry k: the days of a common year before month k + 1; the last entry is the year's length.
inline constexpr std::array<std::int32_t, 13> DaysBeforeMonth = {0,   31,  59,  90,  120, 151, 181,
                                                                 212, 243, 273, 304, 334, 365};

// Whether a local time falls in daylight-saving time under the fixed rule: from the first Sunday
// in April (the last Sunday before 1987) at 2:00 to the last Sunday in October at 2:00.
// All three arguments are compared as unsigned, so a negative day of the year is a very late one.
bool IsDaylightTime(std::uint32_t hour, std::uint32_t day_of_year,
                    std::uint32_t years_since_1970) noexcept;

// Local date and time to calendar seconds (since 1970-01-01 00:00:00 UTC), wrapping modulo 2^32.
std::int32_t LocalToCalendarSeconds(const DateParts& date, const ClockParts& clock,
                                    const ZoneSettings& zone) noexcept;

}  // namespace kelpa
