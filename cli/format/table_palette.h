#pragma once

#include <string_view>

namespace kelpalog {

// The table's colours, as SGR escapes that every colour terminal and `less -R` show: the parts a
// reader's eye looks for first set apart, and items without a time dimmed whole. All empty for a
// plain table.
struct TablePalette {
  std::string_view header;
  std::string_view time;
  std::string_view in;
  std::string_view out;
  std::string_view name;
  std::string_view undated;  // the whole line of an item without a stamp
  std::string_view reset;
};

inline constexpr TablePalette kPlainTable{};
inline constexpr TablePalette kColoredTable{
    "\x1b[1m",   // bold
    "\x1b[36m",  // cyan
    "\x1b[32m",  // green
    "\x1b[33m",  // yellow
    "\x1b[1m",   // bold
    "\x1b[2m",   // faint
    "\x1b[0m",
};

}  // namespace kelpalog
