// --all-lines: every line of a log, in order, each once, with the time of its own stamp or of the
// line before, a record's two lines marked and carrying its fields. What a walk passes over
// without calls (long stretches without records), NUL runs and where the window's reads end must
// change none of it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <vector>

#include "cli/base/output.h"
#include "cli/program/option_parser.h"
#include "cli/run/log_reader.h"
#include "cli/settings/options.h"

namespace kelpalog {
namespace {

class QuietReporter final : public Reporter {
 public:
  void Note(std::string_view) override {}
};

Options LinesOptions(std::vector<std::string> extra = {}) {
  std::vector<std::string> words = {"kelpalog", "--all-lines", "--today", "2026-01-05",
                                    "--tz",     "MSK-3",       "--jobs",  "1"};
  words.insert(words.end(), extra.begin(), extra.end());
  words.emplace_back("input");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

std::string LinesOf(const std::string& log, const Options& options, std::size_t max_read = SIZE_MAX,
                    bool lent = false) {
  std::string bytes = log + '\0';
  StringOutput out;
  QuietReporter reporter;
  RunPipeline(options,
              std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), out,
              reporter, max_read, lent);
  return out.text;
}

// CP866 of the words the logs use.
const std::string kConnect =
    "\x91\xAE\xA5\xA4\xA8\xAD\xA5\xAD\xA8\xA5 \xE1 mail:110";  // Соединение с
const std::string kEnd = "\x91\xA5\xA0\xAD\xE1 \xA7\xA0\xA2\xA5\xE0\xE8\xF1\xAD";  // Сеанс завершён
const std::string kError = "\x8E\xE8\xA8\xA1\xAA\xA0: timeout";  // Ошибка: timeout

std::string Line(const std::string& clock, const std::string& text) {
  return "28/12 " + clock + " " + text + "\r\n";
}

std::string Record(const std::string& clock, const std::string& name, int c_number) {
  return Line(clock, "\xFE \x82\xE5\xAE\xA4\xEF\xE9\xA5\xA5 Conn.ID " + std::to_string(c_number)) +
         Line(clock, "\xFE " + name + ", msgs 3/40 time: 0:01:02");
}

TEST(AllLines, EachLineWithItsTimeAndARecordsLinesMarked) {
  struct Case {
    const char* what;
    std::string log;
    std::string expected;  // TSV: time, record line and text of each line
  };
  const Case cases[] = {
      {"a session with a record",
       Line("08:00:00", kConnect) + Record("08:00:05", "petrova", 7) + Line("08:01:00", kEnd),
       "2025-12-28T08:00:00+03:00\t\tСоединение с mail:110\n"
       "2025-12-28T08:00:05+03:00\t1\t■ Входящее Conn.ID 7\n"
       "2025-12-28T08:00:05+03:00\t2\t■ petrova, msgs 3/40 time: 0:01:02\n"
       "2025-12-28T08:01:00+03:00\t\tСеанс завершён\n"},
      {"a failed session: no records",
       Line("08:00:00", kConnect) + Line("08:00:30", kError) + Line("08:00:31", kEnd),
       "2025-12-28T08:00:00+03:00\t\tСоединение с mail:110\n"
       "2025-12-28T08:00:30+03:00\t\tОшибка: timeout\n"
       "2025-12-28T08:00:31+03:00\t\tСеанс завершён\n"},
      {"lines without a stamp keep the time before; none before the first stamp",
       "no stamp yet\r\n" + Line("08:00:00", kConnect) + "  more of it\r\n\r\n" +
           Record("08:00:05", "x", 1),
       "\t\tno stamp yet\n"
       "2025-12-28T08:00:00+03:00\t\tСоединение с mail:110\n"
       "2025-12-28T08:00:00+03:00\t\t  more of it\n"
       "2025-12-28T08:00:00+03:00\t\t\n"
       "2025-12-28T08:00:05+03:00\t1\t■ Входящее Conn.ID 1\n"
       "2025-12-28T08:00:05+03:00\t2\t■ x, msgs 3/40 time: 0:01:02\n"},
      {"the last line without a line feed, and a NUL run that ends a text",
       Record("08:00:05", "x", 1) + "cut" + std::string(3, '\0') + Line("08:02:00", kEnd) +
           "28/12 08:03:00 tail",
       "2025-12-28T08:00:05+03:00\t1\t■ Входящее Conn.ID 1\n"
       "2025-12-28T08:00:05+03:00\t2\t■ x, msgs 3/40 time: 0:01:02\n"
       "2025-12-28T08:00:05+03:00\t\tcut\n"
       "2025-12-28T08:02:00+03:00\t\tСеанс завершён\n"
       "2025-12-28T08:03:00+03:00\t\ttail\n"},
  };
  const Options options = LinesOptions({"--format", "tsv"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string shown;  // time, record line and text: the columns before the item's fields
    const std::string out = LinesOf(c.log, options);
    for (std::size_t start = 0; start < out.size();) {
      const std::size_t end = out.find('\n', start);
      const std::string line = out.substr(start, end - start);
      // time, time_seconds, record_line, text, then the item's fields
      const std::size_t seconds = line.find('\t');
      const std::size_t record_line = line.find('\t', seconds + 1);
      const std::size_t fields = line.find('\t', line.find('\t', record_line + 1) + 1);
      shown += line.substr(0, seconds) + line.substr(record_line, fields - record_line) + "\n";
      start = end + 1;
    }
    EXPECT_EQ(shown, c.expected);
  }
}

std::string Sample() {
  std::ifstream file(KELPALOG_SOURCE_DIR "/examples/sample.log", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The sample, and a log with a long stretch without records, which a walk passes over without
// calls once its window would otherwise grow: read a few bytes at a time, lent in place or not,
// the lines are those of one read of the whole.
TEST(AllLines, TheSameWhereverTheReadsEnd) {
  std::string stretch;
  for (int i = 0; i < 3000; ++i) stretch += Line("09:00:00", kError + " " + std::to_string(i));
  // NUL runs too: one in a record's name line, which cuts it, one between lines.
  const std::string cut = Record("08:00:05", "a", 1).substr(0, 60);
  const struct {
    std::string log;
    std::size_t lines;
  } logs[] = {
      {Sample(), 255},
      {Record("08:00:05", "a", 1) + stretch + Record("09:30:00", "b", 2) + stretch, 6004},
      {cut + std::string(5, '\0') + Line("08:01:00", kEnd) + Record("08:02:00", "b", 2) +
           std::string(2, '\0') + Record("08:03:00", "c", 3),
       7},
  };
  Options options = LinesOptions({"--format", "jsonl"});
  options.read_bytes = 7;
  for (const auto& [log, lines] : logs) {
    const std::string whole = LinesOf(log, options);
    EXPECT_EQ(static_cast<std::size_t>(std::count(whole.begin(), whole.end(), '\n')), lines);
    for (const std::size_t max_read : {std::size_t{1}, std::size_t{5}, std::size_t{4096}}) {
      for (const bool lent : {false, true}) {
        SCOPED_TRACE(testing::Message() << "max_read " << max_read << (lent ? ", lent" : ""));
        EXPECT_EQ(LinesOf(log, options, max_read, lent), whole);
      }
    }
  }
}

// A record's first line, whose stamp is its item's, carries the item's fields: less its record
// line and text, it is the item as --format jsonl writes it.
TEST(AllLines, RecordLinesCarryTheItemsFields) {
  Options options = LinesOptions({"--format", "jsonl"});
  const std::string lines = LinesOf(Sample(), options);
  options.all_lines = false;
  const std::string items = LinesOf(Sample(), options);
  std::string first_lines;
  for (std::size_t start = 0; start < lines.size();) {
    const std::size_t end = lines.find('\n', start);
    const std::string line = lines.substr(start, end - start);
    if (line.find("\"record_line\":1,") != std::string::npos) {
      first_lines += line.substr(0, line.find(",\"record_line\"")) +
                     line.substr(line.find(",\"direction\"")) + "\n";
    }
    start = end + 1;
  }
  EXPECT_EQ(first_lines, items);
}

// Appended, not `"n" + std::to_string(i)`: mingw-w64's GCC 12 warns falsely of an overlapping copy
// in that operator+ (-Wrestrict).
std::string Numbered(const char* prefix, int i) {
  std::string name = prefix;
  name += std::to_string(i);
  return name;
}

// On threads, each segment's walk writes the lines it passes, and the output goes on in the next
// segment only where its lines stand as the single walk's: the lines' time there may come from a
// stamp far behind (stampless lines, stamps that name no day, over a segment's start), a record's
// lines may begin before the segment does, and NUL runs and long lines lie across segments.
TEST(AllLines, TheSameOnAnyThreads) {
  std::string stampless;
  for (int i = 0; i < 200; ++i) stampless += "a line without a stamp " + std::to_string(i) + "\r\n";
  std::string records;
  for (int i = 0; i < 40; ++i) {
    records += Line("08:00:00", kConnect) + Record("08:00:05", Numbered("n", i), i) +
               (i % 3 == 0 ? stampless.substr(0, 700) : Line("08:01:00", kEnd));
  }
  // 99/99 names no day: its lines keep the time of the line before, or have none. Records
  // without stamps: a segment that starts among them sees no time at all.
  std::string no_day = records;
  std::string unstamped = records;
  for (std::size_t at = records.find("28/12"); at != std::string::npos;
       at = records.find("28/12", at + 1)) {
    no_day.replace(at, 5, "99/99");
    unstamped.replace(at, 15, std::string(15, '_'));
  }
  // A record's first line that goes on from the name line of the record before: a segment that
  // starts between them does not hear of that line from its start.
  std::string packed;
  for (int i = 0; i < 40; ++i) {
    std::string record = Record("08:00:05", Numbered("p", i), i);
    packed += i % 2 == 0 ? record.substr(0, record.size() - 2) + " " : record;
  }
  const std::string long_line = Line("09:00:00", std::string(70000, 'x'));
  const struct {
    const char* what;
    std::string log;
  } logs[] = {
      {"the sample", Sample()},
      {"stampless stretches", records + stampless + records + stampless + stampless + records},
      {"stamps that name no day", records + no_day + records + no_day},
      {"no time at the start", no_day + records},
      {"records without stamps", records + unstamped + unstamped + records + unstamped},
      {"records on one line", packed + records + packed},
      {"NUL runs and a long line", records + std::string(300, '\0') + records.substr(100) +
                                       std::string(1, '\0') + long_line + records},
      {"a long stretch without records", records + stampless + stampless + stampless + records},
  };
  struct Split {
    unsigned jobs;
    std::size_t segment_bytes;
    std::size_t overlap_bytes;
    bool lent;
  };
  constexpr Split kSplits[] = {{2, 1, 0, false},    {3, 7, 16, true},     {8, 64, 0, false},
                               {3, 200, 300, true}, {2, 4096, 16, false}, {8, 100, 300, false},
                               {3, 1000, 0, true}};
  for (const auto& [what, log] : logs) {
    for (const char* format : {"jsonl", "tsv", "table"}) {
      Options options = LinesOptions({"--format", format});
      // A log lent in place takes its years from its whole order: it is read so on one thread too.
      const std::string one[] = {LinesOf(log, options), LinesOf(log, options, SIZE_MAX, true)};
      for (const Split& split : kSplits) {
        SCOPED_TRACE(testing::Message() << what << ", " << format << ", jobs " << split.jobs
                                        << ", segment " << split.segment_bytes << ", overlap "
                                        << split.overlap_bytes << (split.lent ? ", lent" : ""));
        options.jobs = split.jobs;
        options.segment_bytes = split.segment_bytes;
        options.overlap_bytes = split.overlap_bytes;
        EXPECT_EQ(LinesOf(log, options, SIZE_MAX, split.lent), one[split.lent ? 1 : 0]);
        options.jobs = 1;
      }
    }
  }
}

TEST(AllLines, SinceUntilAndGrepPickLines) {
  const std::string log = Line("08:00:00", kConnect) + Line("08:00:30", kError) +
                          Record("08:00:40", "petrova", 3) + Line("08:01:00", kEnd);
  struct Case {
    std::vector<std::string> options;
    std::size_t lines;
  };
  const Case cases[] = {
      {{"--since", "2025-12-28T08:00:30"}, 4},
      {{"--until", "2025-12-28T08:00:30"}, 2},
      {{"--grep", "^Ошибка"}, 1},
      {{"--grep", "petrova|Conn"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.front() + " " + c.options.back());
    const std::string out = LinesOf(log, LinesOptions(c.options));
    EXPECT_EQ(static_cast<std::size_t>(std::count(out.begin(), out.end(), '\n')), c.lines) << out;
  }
}

}  // namespace
}  // namespace kelpalog
