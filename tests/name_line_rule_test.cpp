// The name-line rule against the host's: which records each reading shows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cp866.h"
#include "records/get_item.h"
#include "timeconv/plugin_stamps.h"

namespace kelpa {
namespace {

using testing::Cp866;

// The names of the records a remembering walk from the text's start finds, and how many records
// the host's rule passes over that the walk told of: opened by the name-line rule, or passed over
// by the host's rule (its last call, which finds none, included).
struct Walked {
  std::vector<std::string> names;
  int hidden = 0;
};

Walked WalkNames(const std::string& log, RecordRule rule) {
  const std::string text = Cp866(log);
  const auto* begin = reinterpret_cast<TextPos>(text.c_str());
  const ZoneSettings zone{0, false};
  const DateParts today{.year = 2026, .day = 14, .month = 12};
  SearchState state;
  SearchMemo memo;
  PluginStamps stamps(zone, DateSource::Fixed(today), state.stamp_hour);
  const Reading reading{rule, stamps.Converter()};
  Walked walked;
  LogItem item{};
  for (TextPos pos = begin;;) {
    pos = GetItemRemembering(state, memo, reading, begin, pos, item);
    walked.hidden += memo.name_line_opened + static_cast<int>(memo.name_lines_passed_over);
    if (pos == nullptr) break;
    walked.names.push_back(item.name);
  }
  return walked;
}

std::string Record(const std::string& direction, const std::string& name) {
  return "01/02 03:04:05 ■ " + direction + " сообщение Conn.ID 7\r\n" + "01/02 03:04:06 ■ " + name +
         ", msgs 3/142 time: 0:00:41\r\n";
}

TEST(NameLineRule, ShowsNamesThatBeginWithADirectionLetter) {
  const std::string in = "Входящее";
  const std::string out = "Исходящее";
  struct Case {
    const char* what;
    std::string log;
    std::vector<std::string> plugin;  // names, as UTF-8
    std::vector<std::string> own;
  };
  const Case cases[] = {
      {"В and И names among others",
       Record(in, "Петрова") + Record(out, "Иванов И.") + Record(in, "Васильева") +
           Record(out, "Кузнецов"),
       {"Петрова", "Кузнецов"},
       {"Петрова", "Иванов И.", "Васильева", "Кузнецов"}},
      {"the log's last record",
       Record(in, "Петрова") + Record(in, "Волков"),
       {"Петрова"},
       {"Петрова", "Волков"}},
      // Two direction lines in a row (a record cut short): the first is passed over under both
      // rules, since a direction line holds no ','.
      {"a direction line after a direction line",
       "01/02 03:04:05 ■ Входящее сообщение Conn.ID 6\r\n" + Record(out, "Петрова"),
       {"Петрова"},
       {"Петрова"}},
      // Shapes close to a name line that are not one: no digit 7 bytes past the ',', the '/' on
      // the next line, the ',' on the next line.
      {"a ',' without the number",
       "01/02 03:04:05 ■ Входящее, сообщение Conn.ID 6\r\n" + Record(out, "Петрова"),
       {"Петрова"},
       {"Петрова"}},
      {"the '/' on the next line",
       "01/02 03:04:05 ■ Входящее, msgs 3 Conn.ID 6\r\n/" + Record(out, "Петрова"),
       {"Петрова"},
       {"Петрова"}},
      {"the ',' on the next line",
       "01/02 03:04:05 ■ Входящее Conn.ID 6\r\n, msgs 3/4" + Record(out, "Петрова"),
       {"Петрова"},
       {"Петрова"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const RecordRule rule : {RecordRule::kPlugin, RecordRule::kNameLineShape}) {
      const std::vector<std::string>& names = rule == RecordRule::kPlugin ? c.plugin : c.own;
      const Walked walked = WalkNames(c.log, rule);
      std::vector<std::string> expected;
      for (const std::string& name : names) expected.push_back(Cp866(name));
      EXPECT_EQ(walked.names, expected);
      EXPECT_EQ(walked.hidden, static_cast<int>(c.own.size()) - static_cast<int>(c.plugin.size()));
    }
  }
}

}  // namespace
}  // namespace kelpa
