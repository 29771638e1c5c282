#pragma once

#include <cstdint>
#include <string>

#include "cli/time/iso_time.h"

namespace kelpalog {

// A number in decimal, for the tables and the page that are made as strings.
inline std::string NumberText(std::int64_t value) {
  std::string text;
  AppendInteger(text, value);
  return text;
}

// A count in decimal; no count reaches 2^63.
inline std::string CountText(std::uint64_t value) {
  return NumberText(static_cast<std::int64_t>(value));
}

}  // namespace kelpalog
