#pragma once

#include <string_view>

namespace kelpalog {

// The DD/MM hh:mm:ss stamp that begins the lines of the log; '0' stands for a digit.
inline constexpr std::string_view kStampShape = "00/00 00:00:00";

// Whether `head`, at most as long as a stamp, has the stamp's shape as far as it goes.
bool FitsStampShape(std::string_view head) noexcept;

// Whether the line begins with a stamp whose fields are in range: a day of 1 to 31, a month of 1
// to 12, an hour of 0 to 23, minutes and seconds of 0 to 59.
bool BeginsWithStamp(std::string_view line) noexcept;

}  // namespace kelpalog
