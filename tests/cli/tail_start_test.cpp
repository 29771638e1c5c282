// -n N on a regular file walks it from a line start near its end (StartNearEnd): whatever the
// text (records whose names run on, hold a '/' or begin with a direction letter, stray
// separators, NUL runs, stamps across a year's end), the readings and the filters, the items
// written must be those of a walk of the whole file, and the start must lie near the end
// wherever the last items do.

#include "cli/run/tail_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "cli/base/output.h"
#include "cli/run/log_reader.h"
#include "cli/settings/format_choice.h"
#include "cli/settings/options.h"
#include "cli/time/zone_lookup.h"

namespace kelpalog {
namespace {

// A regular file in memory: read in order, at offsets, and from a start further on unless
// `starts_anywhere` is false (then it is walked whole, as a file that -n cannot shorten).
class MemoryFile final : public ByteSource, private FileAtOffsets {
 public:
  MemoryFile(std::string bytes, bool starts_anywhere)
      : bytes_(std::move(bytes)), starts_anywhere_(starts_anywhere) {}

  std::size_t Read(std::span<unsigned char> into) override {
    const std::size_t count = std::min(into.size(), bytes_.size() - at_);
    std::memcpy(into.data(), bytes_.data() + at_, count);
    at_ += count;
    return count;
  }
  bool ReadsWithoutWaiting() const override { return true; }
  FileAtOffsets* AtOffsets() override { return this; }
  void StartAt(std::uint64_t offset) override {
    if (starts_anywhere_) at_ = started_at = offset;
  }
  std::uint64_t FirstOffset() const override { return started_at; }

  std::uint64_t Size() override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) override {
    bytes_read += into.size();
    if (offset >= bytes_.size()) return 0;
    const std::size_t count = std::min<std::size_t>(into.size(), bytes_.size() - offset);
    std::memcpy(into.data(), bytes_.data() + offset, count);
    return count;
  }

  std::uint64_t started_at = 0;
  std::uint64_t bytes_read = 0;  // at offsets: the look back, the proving walks, the years' pass

 private:
  std::string bytes_;
  bool starts_anywhere_;
  std::size_t at_ = 0;
};

class NotesReporter final : public Reporter {
 public:
  void Note(std::string_view message) override { notes.emplace_back(message); }
  std::vector<std::string> notes;
};

struct Outcome {
  std::string out;
  std::uint64_t started_at;
  std::uint64_t bytes_read;
};

// The reader on `text`, as the program reads a file from near its end, or walked whole (its
// years from a pass over all of it).
Outcome Read(const std::string& text, const Options& options, bool near_end) {
  StringOutput out;
  NotesReporter reporter;
  LogReader reader(options, ChosenFormat(options, false), out, reporter);
  MemoryFile file(text, near_end);
  reader.Read("input", file);
  reader.Finish();
  return {out.text, file.started_at, file.bytes_read};
}

std::string Stamp(int day, int month, int second) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%02d/%02d %02d:%02d:%02d ", day, month, second / 3600 % 24,
                second / 60 % 60, second % 60);
  return stamp;
}

// Texts of many kinds of line, damaged ones among them, at random: each ends where a log may
// end. The stamps run from late December into January.
std::string HostileText(std::mt19937& random, int lines) {
  const auto pick = [&](int n) { return static_cast<int>(random() % unsigned(n)); };
  std::string text = "28/12 08:00:00 opened \xE5\r\n";
  int second = 0;
  int day = 28;
  int month = 12;
  for (int i = 0; i < lines; ++i) {
    second += 1 + pick(900);
    if (second >= 86400) {
      second -= 86400;
      if (++day > 31) day = 1, month = 1;
    }
    const std::string stamp = Stamp(day, month, second);
    const std::string end = pick(4) == 0 ? "\n" : "\r\n";
    const std::string letter = pick(2) ? "\x82" : "\x88";
    const std::string direction = stamp + "\xFE " + letter + "xod Conn.ID " + std::to_string(i);
    const std::string numbers = ", msgs " + std::to_string(pick(9)) + "/" +
                                std::to_string(pick(300)) + " time: 0:0" + std::to_string(pick(9)) +
                                ":1" + std::to_string(pick(9));
    switch (pick(12)) {
      case 0:  // a name that begins with a direction letter
        text += direction + end + stamp + "\xFE " + letter + "anov" + numbers + end;
        break;
      case 1:  // a name with a '/' in it
        text += direction + end + stamp + "\xFE a/b c" + numbers + end;
        break;
      case 2:  // a name without a ',': it runs on into the next records
        text += direction + end + stamp + "\xFE no comma here" + end;
        break;
      case 3:  // a stray separator, with a letter two bytes on or not
        text += stamp + "text \xFE" + (pick(2) ? "x" + letter : std::string("yz")) + " more" + end;
        break;
      case 4:  // a session line
        text += stamp + "\x91\xA5\xA0\xAD\xE1 closed" + end;
        break;
      case 5:  // a record without stamps
        text += "\xFE " + letter + " C 1" + end + "\xFE name" + numbers + end;
        break;
      case 6:  // a run of NUL bytes
        text += std::string(1 + pick(3), '\0');
        break;
      case 7:  // a long line without separators
        text += stamp + std::string(200 + pick(3000), 'x') + end;
        break;
      case 8:  // a record's first line alone
        text += direction + end;
        break;
      case 9:  // stamps that jump back by days
        text += Stamp(20, 12, second) + "\xFE " + letter + " C 7" + end + Stamp(20, 12, second) +
                "\xFE back" + numbers + end;
        break;
      default:
        text += direction + end + stamp + "\xFE name " + std::to_string(i) + numbers + end;
        break;
    }
  }
  return text;
}

std::string RealisticText(int records) {
  std::string text = "30/12 09:00:00 \x86\xE3\xE0\xAD\xA0\xAB opened\r\n";
  for (int i = 0; i < records; ++i) {
    const int second = i * 97;
    const int day = 30 + second / 86400;  // into January: 31/12, then 01/01
    const std::string stamp =
        day <= 31 ? Stamp(day, 12, second % 86400) : Stamp(day - 31, 1, second % 86400);
    text += stamp + "\xFE " + (i % 3 ? "\x82" : "\x88") + "\xE5od Conn.ID " + std::to_string(i) +
            "\r\n" + stamp + "\xFE name " + std::to_string(i) + ", msgs " + std::to_string(i % 7) +
            "/" + std::to_string(i % 11) + " time: 0:00:0" + std::to_string(i % 10) + "\r\n";
  }
  return text;
}

Options BaseOptions(int variant) {
  Options options;
  options.today = kelpa::DateParts{.year = 2026, .day = 5, .month = 1};
  options.follow = true;  // the text at the start read at offsets for its years, however long
  options.jobs = 1;
  options.format = Format::kTsv;
  options.force = variant == 3;
  options.as_plugin = variant == 0;
  if (options.as_plugin) {
    options.zone = kelpa::ZoneSettings{-10800, false};
  } else {
    options.time_zone = LookUpZone("Europe/Moscow").zone;
  }
  if (variant == 2) options.direction = DirectionFilter::kIn;
  return options;
}

const char* VariantName(int variant) {
  constexpr const char* kNames[] = {"--as-plugin", "own reading", "--direction in", "--force"};
  return kNames[variant];
}

TEST(TailStartTest, HostileTextsGiveTheLastItemsOfAWholeWalk) {
  std::mt19937 random(35);
  int started = 0;
  int runs = 0;
  for (int text_number = 0; text_number < 150; ++text_number) {
    const std::string text = HostileText(random, 200 + static_cast<int>(random() % 800));
    for (int variant = 0; variant < 4; ++variant) {
      for (const std::uint64_t last : {0, 1, 2, 5, 12}) {
        Options options = BaseOptions(variant);
        options.last_items = last;
        SCOPED_TRACE("text " + std::to_string(text_number) + ", " + VariantName(variant) + ", -n " +
                     std::to_string(last));
        const Outcome whole = Read(text, options, false);
        const Outcome tail = Read(text, options, true);
        EXPECT_EQ(tail.out, whole.out);
        started += tail.started_at != 0;
        ++runs;
      }
    }
  }
  // Many of these texts have their last items in their last sixteenth: the start near the end
  // was taken, and what is compared above is its walk.
  EXPECT_GT(started, runs / 5) << started << " of " << runs;
}

// Walks from inside a text of separators, direction letters, slashes and commas at random take
// a while to meet the whole walk: the start is proved by a second walk from further back.
TEST(TailStartTest, ByteSoupGivesTheLastItemsOfAWholeWalk) {
  std::mt19937 random(7);
  constexpr char kAlphabet[] = {'\xFE', '\x82', '\x88', '/', ',', '\n',
                                'C',    '1',    ' ',    'x', ':', '\xE5'};
  int started = 0;
  int runs = 0;
  for (int text_number = 0; text_number < 300; ++text_number) {
    std::string text = "28/12 08:00:00 opened \xE5\r\n";
    const int length = 2000 + static_cast<int>(random() % 20000);
    for (int i = 0; i < length; ++i) {
      if (random() % 40 == 0) {
        text += '\n';
        text += Stamp(28, 12, static_cast<int>(random() % 86400));
      }
      text += kAlphabet[random() % sizeof kAlphabet];
    }
    for (const int variant : {0, 1}) {
      for (const std::uint64_t last : {0, 1, 3}) {
        Options options = BaseOptions(variant);
        options.force = true;
        options.last_items = last;
        SCOPED_TRACE("text " + std::to_string(text_number) + ", " + VariantName(variant) + ", -n " +
                     std::to_string(last));
        const Outcome tail = Read(text, options, true);
        EXPECT_EQ(tail.out, Read(text, options, false).out);
        started += tail.started_at != 0;
        ++runs;
      }
    }
  }
  EXPECT_GT(started, runs / 3) << started << " of " << runs;
}

TEST(TailStartTest, ReadsBackNoFurtherThanTheLastItemsNeed) {
  const std::string text = RealisticText(40000);  // about 3.6 MB, into January
  for (const std::uint64_t last : {0, 1, 10, 100}) {
    for (int variant = 0; variant < 3; ++variant) {
      Options options = BaseOptions(variant);
      options.last_items = last;
      SCOPED_TRACE(std::string(VariantName(variant)) + ", -n " + std::to_string(last));
      const Outcome whole = Read(text, options, false);
      const Outcome tail = Read(text, options, true);
      EXPECT_EQ(tail.out, whole.out);
      // A record takes under 110 bytes: the start lies a few records before the last ones (a
      // few times as many where a filter passes some of them), and what was read at offsets is
      // the file's start (whether it is a log), a block or two read back and the walks from the
      // start found, and the pass over the part shown for its years.
      EXPECT_GT(tail.started_at, text.size() - 8 * (last + 3) * 110);
      EXPECT_LT(tail.bytes_read, 600'000u + (text.size() - tail.started_at));
    }
  }
}

TEST(TailStartTest, WalksWholeWhereTheLastItemsLieFarBack) {
  const std::string text = RealisticText(80000);
  for (const int variant : {0, 1}) {
    Options options = BaseOptions(variant);
    options.last_items = 3;
    options.until = 1767074700;  // 2025-12-30T09:05:00+03:00: the first four records pass
    SCOPED_TRACE(VariantName(variant));
    const Outcome whole = Read(text, options, false);
    const Outcome tail = Read(text, options, true);
    EXPECT_EQ(tail.out, whole.out);
    EXPECT_EQ(std::count(tail.out.begin(), tail.out.end(), '\n'), 4);  // the header and three
    EXPECT_EQ(tail.started_at, 0u);
    // It looked back no further than a sixteenth of the file, about twice over, besides the
    // pass over all of it for its years.
    EXPECT_LT(tail.bytes_read, text.size() + text.size() / 6);
  }
}

// A walk from a line start takes its years from the stamps from there to the end, that line's
// own among them: here the only stamp of the year before.
TEST(TailStartTest, AStartOnTheLastLineOfAYearTakesThatYear) {
  const std::string december = "31/12 23:59:00 \xFE \x82xod Conn.ID 1\r\n";
  const std::string text = "30/12 08:00:00 opened \xE5\r\n" + december +
                           "01/01 00:00:10 \xFE name, msgs 1/2 time: 0:00:01\r\n" +
                           "01/01 00:01:00 \xFE \x82xod Conn.ID 2\r\n" +
                           "01/01 00:01:00 \xFE name, msgs 3/4 time: 0:00:02\r\n";
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "--follow" : "not followed");
    Options options = BaseOptions(1);
    options.follow = follow;
    StringOutput out;
    NotesReporter reporter;
    LogReader reader(options, ChosenFormat(options, false), out, reporter);
    MemoryFile file(text, true);
    file.StartAt(text.find(december));
    reader.Read("input", file);
    reader.Finish();
    EXPECT_NE(out.text.find("\n2025-12-31T23:59:00+03:00\t"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("\n2026-01-01T00:01:00+03:00\t"), std::string::npos) << out.text;
  }
}

TEST(TailStartTest, RecordsBack) {
  const std::string a = "28/12 09:00:00 \xFE \x82 C 1\r\n";
  const std::string b = "28/12 09:00:01 \xFE name, msgs 1/2 time: 0:00:01\r\n";
  struct Case {
    const char* what;
    std::string text;
    std::uint64_t records;
    std::uint64_t not_before;
    std::uint64_t expected;
  };
  const std::string head = "28/12 08:00:00 opened\r\n";
  const Case cases[] = {
      {"the last record's line", head + a + b + a + b, 1, 0, head.size() + (a + b).size()},
      {"two back", head + a + b + a + b, 2, 0, head.size()},
      {"more than there are", head + a + b, 2, 0, 0},
      {"at the file's start", a + b, 1, 0, 0},
      {"before not_before", head + a + b, 1, head.size(), 0},
      {"a line that begins with a separator is passed over", head + head + a.substr(15) + b, 1, 0,
       head.size()},
      {"a NUL before the letter", head + a + b + "\xFE\0\x82\r\n", 1, 0, head.size()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFile file(c.text, true);
    RecordsBack back(*file.AtOffsets(), c.text.size(), c.not_before);
    EXPECT_EQ(back.LineBefore(c.records), c.expected);
    // Asked again for as many, or for more after fewer, it answers the same.
    RecordsBack stepwise(*file.AtOffsets(), c.text.size(), c.not_before);
    if (c.records > 1) stepwise.LineBefore(c.records - 1);
    EXPECT_EQ(stepwise.LineBefore(c.records), c.expected);
  }
}

}  // namespace
}  // namespace kelpalog
