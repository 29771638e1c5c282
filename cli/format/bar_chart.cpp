#include "cli/format/bar_chart.h"

#include <string_view>

namespace kelpalog {
namespace {

// U+2588 FULL BLOCK, then U+258F to U+2589: one eighth to seven eighths.
constexpr std::string_view kFull = "\u2588";
constexpr std::string_view kEighths[] = {
    "", "\u258f", "\u258e", "\u258d", "\u258c", "\u258b", "\u258a", "\u2589",
};

}  // namespace

std::string Bar(std::uint64_t value, std::uint64_t most, std::size_t width) {
  if (value == 0 || most == 0) return {};
  // In eighths of a character, rounded to the nearest; long double keeps counts of any size.
  const long double scaled = static_cast<long double>(value) * (width * 8) / most;
  std::uint64_t eighths = static_cast<std::uint64_t>(scaled + 0.5L);
  if (eighths == 0) eighths = 1;
  std::string bar;
  for (std::uint64_t k = 0; k < eighths / 8; ++k) bar += kFull;
  bar += kEighths[eighths % 8];
  return bar;
}

}  // namespace kelpalog
