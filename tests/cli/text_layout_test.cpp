// The pieces of the --stats text: bars of eighths, and columns aligned by characters, not bytes.

#include <gtest/gtest.h>

#include <string>

#include "cli/format/bar_chart.h"
#include "cli/format/text_table.h"

namespace kelpalog {
namespace {

TEST(Bar, ScalesToTheMostInEighths) {
  const struct Case {
    std::uint64_t value, most;
    std::size_t width;
    std::string bar;
  } cases[] = {
      {0, 10, 4, ""},
      {10, 10, 4, "████"},
      {5, 10, 4, "██"},
      {3, 8, 1, "▍"},     // three eighths
      {7, 8, 2, "█▊"},    // 14 eighths
      {1, 1000, 4, "▏"},  // rounds to nothing, but a quiet day is not a silent one
      {~std::uint64_t{0}, ~std::uint64_t{0}, 2, "██"},  // no overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.most));
    EXPECT_EQ(Bar(c.value, c.most, c.width), c.bar);
  }
}

TEST(TextTable, AlignsByCharactersAndKeepsNoTrailingSpaces) {
  TextTable table({"NAME", "ITEMS"});
  table.AddRow({"Ёлкина Мария", "10"}, "██");
  table.AddRow({"support@example.ru", "6"});
  table.AddRow({"", "1234"});
  std::string text;
  table.AppendTo(text);
  EXPECT_EQ(text,
            "NAME                ITEMS\n"
            "Ёлкина Мария           10  ██\n"
            "support@example.ru      6\n"
            "                     1234\n");
}

}  // namespace
}  // namespace kelpalog
