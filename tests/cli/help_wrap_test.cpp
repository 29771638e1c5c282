// --help at 80 columns: paragraphs too wide are filled again at spaces, hanging as written;
// those that fit are left as they are.

#include "cli/program/help_wrap.h"

#include <gtest/gtest.h>

#include <string>

#include "cli/program/help_text.h"

namespace kelpalog {
namespace {

// Each text is wrapped at 28 columns, indent included, and several lines sit right at that limit.
// In the first case the text hangs at column 18: "three four" makes 28 and stays together, while
// "seven eight" would make 29 and is split. The Cyrillic line is 25 characters but 47 bytes, so
// counting bytes would break it.
TEST(WrappedHelp, FillsWideParagraphsAtSpacesAndKeepsTheRest) {
  struct Case {
    const char* what;
    std::string text;
    std::string wrapped;
  };
  const Case kCases[] = {
      {"an option's description, its lines joined and hanging as its second",
       "  -x, --ex VALUE  one two three four five six\n"
       "                  seven eight\n"
       "  -y              short\n",
       "  -x, --ex VALUE  one two\n"
       "                  three four\n"
       "                  five six\n"
       "                  seven\n"
       "                  eight\n"
       "  -y              short\n"},
      {"prose, after a heading that stands alone",
       "Heading:\nalpha beta gamma delta epsilon\nzeta\n",
       "Heading:\nalpha beta gamma delta\nepsilon zeta\n"},
      {"examples: one paragraph each, broken under their indent",
       "Examples:\n  run alpha beta gamma delta epsilon\n  run b\n",
       "Examples:\n  run alpha beta gamma delta\n  epsilon\n  run b\n"},
      {"a word wider than the room stays whole", "abcdefghijklmnopqrstuvwxyz01 a\n",
       "abcdefghijklmnopqrstuvwxyz01\na\n"},
      {"characters, not bytes: Cyrillic fits", "ёлкина мария ёлкина мария\n",
       "ёлкина мария ёлкина мария\n"},
      {"prose lines are one paragraph, filled again when one is too wide",
       "short\nalpha beta gamma delta epsilon zeta\n",
       "short alpha beta gamma delta\nepsilon zeta\n"},
      {"a paragraph that fits stays as written", "short\nlines\n", "short\nlines\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(WrappedHelp(c.text, 28), c.wrapped);
  }
}

TEST(WrappedHelp, TheHelpFitsEightyColumns) {
  const std::string_view help = HelpText();
  std::size_t at = 0;
  while (at < help.size()) {
    // A last line without a newline gives npos, which the minimum turns into the end of the text.
    const std::size_t end = std::min(help.find('\n', at), help.size());
    std::size_t characters = 0;
    // UTF-8 continuation bytes, whose top bits are 10, are not counted, so a two-byte letter adds
    // one column.
    for (std::size_t i = at; i < end; ++i)
      characters += (static_cast<unsigned char>(help[i]) & 0xC0) != 0x80;
    // Exactly 80 passes. A wider line is printed and the loop goes on, so one run lists them all.
    EXPECT_LE(characters, 80u) << help.substr(at, end - at);
    at = end + 1;
  }
}

}  // namespace
}  // namespace kelpalog
