// An input that TestBlock turns down is still read, as a log of no items, when it is a log with
// no records yet; anything else stays refused.

#include "cli/walk/empty_log.h"

#include <gtest/gtest.h>

#include <string>

namespace kelpalog {
namespace {

// Session lines of `size` bytes each, line end included.
std::string SessionLines(std::size_t count, std::size_t size = 40) {
  std::string line = "28/12 08:59:05 connecting";
  line += std::string(size - line.size() - 2, '.') + "\r\n";
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += line;
  return text;
}

TEST(ReadsAsEmptyLog, TellsALogWithoutRecordsFromOtherText) {
  const std::string long_line = "28/12 08:00:00 " + std::string(2000, 'x') + "\r\n";
  static_assert(kMostLinesBeforeRecords == 100 && kMostBytesBeforeRecords == 8192);
  const struct Case {
    const char* label;
    std::string text;
    bool empty_log;
  } cases[] = {
      {"nothing", "", true},
      {"blank lines", "\r\n \t\r\n\n", true},
      {"session lines", "28/12 08:00:00 opened\r\n28/12 08:59:05 connecting\r\n", true},
      {"a stamp alone on its line", "31/12 23:59:59\n", true},
      {"an unfinished last line", "28/12 08:00:00 opened\r\n28/12 08:5", true},
      {"a separator after a stamp", "28/12 08:00:00 \xfe \x82\r\n", true},
      {"a line without a stamp", "28/12 08:00:00 opened\r\nJust some notes.\r\n", false},
      {"an unfinished line without a stamp", "28/12 08:00:00 opened\r\nJust", false},
      {"another date order", "2025-12-28 08:00:00 opened\n", false},
      {"a stamp without its seconds", "28/12 08:00 opened\n", false},
      {"day 32", "32/12 08:00:00 opened\n", false},
      {"month 13", "28/13 08:00:00 opened\n", false},
      {"hour 24", "28/12 24:00:00 opened\n", false},
      {"minute 60", "28/12 08:60:00 opened\n", false},
      {"a letter for a digit", "2O/12 08:00:00 opened\n", false},
      {"a line longer than the program writes", long_line, false},
      // A fresh log's few lines, not a file of them: a copy saved in another encoding keeps its
      // stamps and loses its records.
      {"the most lines before a record", SessionLines(100), true},
      {"a line more", SessionLines(101), false},
      {"a line more, unfinished", SessionLines(100) + "28/12 0", false},
      {"the most bytes before a record", SessionLines(64, 128), true},
      {"a byte more", SessionLines(64, 128) + "\n", false},
      {"binary bytes",
       std::string("\x7f"
                   "ELF\x02\x01\x01",
                   7),
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ReadsAsEmptyLog(c.text), c.empty_log);
  }
}

}  // namespace
}  // namespace kelpalog
