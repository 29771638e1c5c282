// GetItem against the byte-by-byte statement of the walk, over texts long enough for its fast
// paths: logs of many records, the same logs with bytes damaged, and walks started everywhere.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "fuzz/reference.h"
#include "in_both_layouts.h"
#include "records/get_item.h"
#include "timeconv/plugin_stamps.h"

namespace kelpa {
namespace {

const DateParts kToday{.year = 1999, .day = 15, .month = 6};
const ZoneSettings kZone{-3 * 3600, true};

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file) << path;
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Records as the log writes them, with fields of every width: one- to six-digit numbers, one- and
// two-digit hours, names of 1 to 120 bytes, lines of 10 to 200 bytes. With `lettered_names`, a
// third of the names begin with В or И (0x82, 0x88), as the host's rule cannot read.
std::string GeneratedLog(std::uint32_t seed, int records, bool lettered_names = false) {
  // The draws are made one statement at a time: the order in which a compiler evaluates the
  // operands of one expression is its own, and the text must be the same with every compiler.
  std::mt19937 random(seed);
  const auto below = [&](unsigned bound) { return unsigned(random() % bound); };
  const auto append_word = [&](std::string& out, unsigned length) {
    for (unsigned i = 0; i < length; ++i) out += static_cast<char>(0x80 + below(48));
  };
  std::string log;
  for (int record = 0; record < records; ++record) {
    unsigned stamp_fields[5];
    const unsigned stamp_bounds[5] = {28, 12, 24, 60, 60};
    for (int field = 0; field < 5; ++field) stamp_fields[field] = below(stamp_bounds[field]);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02u/%02u %02u:%02u:%02u ", 1 + stamp_fields[0],
                  1 + stamp_fields[1], stamp_fields[2], stamp_fields[3], stamp_fields[4]);
    const std::string stamp = buffer;
    log += stamp + "\xFE";
    log += static_cast<char>('1' + below(9));
    log += below(2) ? "\x82 " : "\x88 ";
    append_word(log, below(40));
    log += ' ';
    append_word(log, below(140));
    log += " Connect " + std::to_string(below(1000000)) + "\r\n";

    log += stamp + "\xFE";
    const unsigned name_length = 1 + below(120);
    const unsigned initial = lettered_names ? below(6) : 6;
    for (unsigned i = 0; i < name_length; ++i) {
      log += i == 0 && initial < 2 ? (initial == 0 ? '\x82' : '\x88')
                                   : static_cast<char>('a' + below(26));
    }
    unsigned tail_fields[5];
    const unsigned tail_bounds[5] = {100, 100000, 12, 60, 60};
    for (int field = 0; field < 5; ++field) tail_fields[field] = below(tail_bounds[field]);
    std::snprintf(buffer, sizeof buffer, ", msgs %u/%u time: %u:%02u:%02u ", tail_fields[0],
                  tail_fields[1], tail_fields[2], tail_fields[3], tail_fields[4]);
    log += buffer;
    append_word(log, below(30));
    log += "\r\n";
  }
  return log;
}

// The same text with a few bytes replaced by ones that the walk looks for.
std::string Damaged(std::string text, std::uint32_t seed) {
  static constexpr char kBytes[] = {'\xFE', '\x82', '\x88', 'C', ',',  '/', ' ', '\n',
                                    '0',    '9',    ':',    '-', '\t', 'x', '\0'};
  std::mt19937 random(seed);
  for (std::size_t i = 0; i < text.size() / 64; ++i) {
    text[random() % text.size()] = kBytes[random() % sizeof kBytes];
  }
  return text;
}

struct Setting {
  DateParts today;
  ZoneSettings zone;
};

// The plug-in's walk, or the command-line reader's, which remembers what its searches found,
// under the host's record rule or the name-line rule.
enum class Walk { kPlain, kRemembering, kNameLines };

// Walks from `start` with both, comparing each call; the calls take today's date and the zone
// from `settings` in turn. Returns how many records were read.
int CompareWalk(TextPos begin, std::size_t start,
                const std::vector<Setting>& settings = {{kToday, kZone}},
                Walk walk = Walk::kPlain) {
  SearchState state;
  SearchMemo memo;
  TextPos reference_last = nullptr;
  LogItem item;
  LogItem reference_item;
  std::memset(&item, 0x5A, sizeof item);
  std::memset(&reference_item, 0x5A, sizeof reference_item);
  int records = 0;
  for (TextPos pos = begin + start; pos != nullptr;) {
    const Setting& setting = settings[std::size_t(records) % settings.size()];
    const DateSource today = DateSource::Fixed(setting.today);
    PluginStamps stamps(setting.zone, today, state.stamp_hour);
    const Reading reading{RecordRule::kNameLineShape, stamps.Converter()};
    const TextPos result =
        walk == Walk::kPlain ? GetItem(state, setting.zone, today, begin, pos, item)
        : walk == Walk::kRemembering
            ? GetItemRemembering(state, memo, setting.zone, today, begin, pos, item)
            : GetItemRemembering(state, memo, reading, begin, pos, item);
    const auto reference_stamps = [&](TextPos stamp) {
      return fuzz::reference::StampToCalendarSeconds(stamp, setting.zone, setting.today);
    };
    bool name_line_opened = false;
    const TextPos expected = fuzz::reference::GetItemIn(
        reference_last, walk == Walk::kNameLines ? RecordRule::kNameLineShape : RecordRule::kPlugin,
        reference_stamps, begin, pos, reference_item, &name_line_opened);
    SCOPED_TRACE("call at offset " + std::to_string(pos - begin));
    EXPECT_EQ(result, expected);
    if (walk != Walk::kPlain) {
      EXPECT_EQ(memo.name_line_opened, name_line_opened);
    }
    EXPECT_EQ(state.last_search_start, reference_last);
    EXPECT_EQ(std::memcmp(&item, &reference_item, sizeof item), 0);
    if (result != expected) break;
    if (result != nullptr) ++records;
    pos = result;
  }
  return records;
}

std::vector<unsigned char> WithTerminator(const std::string& text) {
  std::vector<unsigned char> bytes(text.begin(), text.end());
  bytes.push_back(0);
  return bytes;
}

TEST(GetItemAgainstReference, WalksLogsAsTheByteLoopsDo) {
  std::vector<std::string> logs = {
      ReadFile(std::string(KELPA_TEST_FIXTURES) + "/walk.log"),
      ReadFile(std::string(KELPA_TEST_FIXTURES) + "/../../examples/sample.log"),
      GeneratedLog(1, 300),
      GeneratedLog(2, 300, true),
  };
  const std::size_t whole_logs = logs.size();
  for (std::uint32_t seed = 1; seed <= 6; ++seed) logs.push_back(Damaged(logs[seed % 4], seed));
  for (std::size_t i = 0; i < logs.size(); ++i) {
    SCOPED_TRACE("log " + std::to_string(i));
    for (const Walk walk : {Walk::kPlain, Walk::kRemembering, Walk::kNameLines}) {
      // With daylight saving the stamps' conversions are shared by the hour, without by the day.
      for (const ZoneSettings zone : {kZone, ZoneSettings{-3 * 3600, false}}) {
        const int records = CompareWalk(WithTerminator(logs[i]).data(), 0, {{kToday, zone}}, walk);
        if (i < whole_logs) {
          EXPECT_GT(records, 1);  // a damaged log may have lost all its records
        }
      }
    }
  }
}

TEST(GetItemAgainstReference, WalksFromEveryOffset) {
  const std::vector<unsigned char> text = WithTerminator(Damaged(GeneratedLog(3, 8, true), 3));
  for (std::size_t start = 0; start < text.size(); ++start) {
    SCOPED_TRACE("walk from " + std::to_string(start));
    CompareWalk(text.data(), start);
    CompareWalk(text.data(), start, {{kToday, kZone}}, Walk::kRemembering);
    CompareWalk(text.data(), start, {{kToday, kZone}}, Walk::kNameLines);
    if (::testing::Test::HasFailure()) break;
  }
}

// Records that run from one page into the next are read with wide loads once the text is known
// to go on into that page; up to a text that ends on the last readable byte, nothing past it is
// read.
// The sample log has the program's own shape: records after connection and closing lines, so
// that the known-text window moves on to most records.
TEST(GetItemAgainstReference, WalksAcrossPagesUpToAnInaccessiblePage) {
  const std::string logs[] = {
      GeneratedLog(4, 60),
      ReadFile(std::string(KELPA_TEST_FIXTURES) + "/../../examples/sample.log"),
  };
  for (const std::string& log : logs) {
    ASSERT_GT(log.size(), 2 * 4096u);
    testing::InBothLayouts(log, [](const testing::GuardedText& text) {
      for (const Walk walk : {Walk::kPlain, Walk::kRemembering}) {
        EXPECT_GT(CompareWalk(text.begin(), 0, {{kToday, kZone}}, walk), 1);
        for (std::size_t start = text.size() - 400; start < text.size(); ++start) {
          SCOPED_TRACE("walk from " + std::to_string(start));
          CompareWalk(text.begin(), start, {{kToday, kZone}}, walk);
        }
      }
    });
  }
}

// A record that starts far past the walk's position and ends the text: the searches there are
// beyond the first window, and the text ends too soon for a window from them.
TEST(GetItemAgainstReference, ReadsARecordFarOnAtTheTextsEndWithinTheText) {
  const std::string stamp = "02/03 04:05:06";
  for (const std::size_t gap : {150, 200, 260, 400}) {
    for (const std::size_t tail : {0, 10, 60, 120, 200}) {
      SCOPED_TRACE("gap " + std::to_string(gap) + ", tail " + std::to_string(tail));
      const std::string log = stamp + " " + std::string(gap, '\xA0') + "\r\n" + stamp + " \xFE" +
                              "1\x82 Connect 7\r\n" + stamp + " \xFE" +
                              "name, msgs 1/2 time: 0:00:01" + std::string(tail, ' ');
      testing::InBothLayouts(log, [](const testing::GuardedText& text) {
        EXPECT_EQ(CompareWalk(text.begin(), 0), 1);
        EXPECT_EQ(CompareWalk(text.begin(), 0, {{kToday, kZone}}, Walk::kRemembering), 1);
      });
    }
  }
}

// A stamp line more than 128 bytes long before the number after its 'C', whose line feed is
// found only by the look farther back; the walk starts at the text's first byte, so no look
// behind the given position can make up for a line feed missed.
TEST(GetItemAgainstReference, FindsTheLineStartFarBeforeTheNumber) {
  for (const std::size_t word : {100, 120, 140, 160}) {
    SCOPED_TRACE("word of " + std::to_string(word));
    const std::string stamp = "02/03 04:05:06";
    const std::string log = "x\r\n" + stamp + " \xFE" + "1\x82 " + std::string(word, '\xA0') +
                            " Connect 7\r\n" + stamp + " \xFE" + "name, msgs 1/2 time: 0:00:01\r\n";
    EXPECT_EQ(CompareWalk(WithTerminator(log).data(), 0), 1);
  }
}

// Lines that come close to a stamp, each at the start of a record's line, in records long enough
// for the fast path.
TEST(GetItemAgainstReference, TellsStampsFromLinesShapedLikeThem) {
  const std::string heads[] = {"02/03 04:05:06", "a2/03 04:05:06", "02-03 04:05:06",
                               "02/03x04:05:06", "02/03 04.05:06", "02/03 04:05.06",
                               "2/3 4:5:6 7890", " 2/03 04:05:06", "02/03 04:05:067"};
  std::string log;
  for (const std::string& head : heads) {
    log += head + " \xFE" + "1\x82 " + std::string(60, '\xA0') + " Connect 7\r\n" + head + " \xFE" +
           "name, msgs 1/2 time: 0:00:01 " + std::string(60, '\xA0') + "\r\n";
  }
  EXPECT_EQ(CompareWalk(WithTerminator(log).data(), 0), 9);
}

// Consecutive records of one hour share their conversion, which must follow a change of today's
// date or of the zone between calls.
TEST(GetItemAgainstReference, FollowsTodayAndZoneChangingBetweenCalls) {
  std::string log;
  for (int record = 0; record < 40; ++record) {
    const std::string stamp = record % 10 == 9 ? "01/04 02:59:5" : "31/03 01:59:5";
    log += stamp + char('0' + record % 10) + " \xFE" + "1\x82 Connect 7\r\n" + stamp + "9 \xFE" +
           "name, msgs 1/2 time: 0:00:01\r\n";
  }
  const std::vector<Setting> settings = {
      {{.year = 1999, .day = 15, .month = 6}, {-3 * 3600, true}},
      {{.year = 1999, .day = 15, .month = 6}, {-3 * 3600, true}},
      {{.year = 2004, .day = 15, .month = 6}, {-3 * 3600, true}},
      {{.year = 2004, .day = 15, .month = 3}, {-3 * 3600, true}},
      {{.year = 2004, .day = 15, .month = 3}, {18000, true}},
      {{.year = 2004, .day = 15, .month = 3}, {18000, false}},
  };
  EXPECT_EQ(CompareWalk(WithTerminator(log).data(), 0, settings), 40);
}

// Without daylight saving one conversion serves a whole day, whatever its hours read, up to 99.
TEST(GetItemAgainstReference, SharesADaysConversionAcrossItsHours) {
  std::string log;
  for (const char* hour : {"00", "01", "13", "13", "23", "24", "99", "07", "00"}) {
    const std::string stamp = std::string("31/12 ") + hour + ":59:58";
    log += stamp + " \xFE" + "1\x82 Connect 7\r\n" + stamp + " \xFE" +
           "name, msgs 1/2 time: 0:00:01\r\n";
  }
  log += "01/01 05:00:00 \xFE" + std::string("1\x82 Connect 7\r\n") + "01/01 05:00:00 \xFE" +
         "name, msgs 1/2 time: 0:00:01\r\n";
  for (const ZoneSettings zone :
       {ZoneSettings{0, false}, ZoneSettings{-3 * 3600, false}, ZoneSettings{18000, true}}) {
    for (const Walk walk : {Walk::kPlain, Walk::kRemembering}) {
      EXPECT_EQ(CompareWalk(WithTerminator(log).data(), 0, {{kToday, zone}}, walk), 10);
    }
  }
}

// Texts on which a walk that searches afresh in every call takes time growing with the square
// of their length: the remembering walk must still give every result of the byte loops.
std::vector<std::string> CraftedTexts() {
  const std::string record =
      "\xFE"
      "1\x82 x\xFE"
      "ab";
  std::string no_later_bytes;  // no 'C', ',' or ' ' after the first records
  for (int i = 0; i < 300; ++i) no_later_bytes += record + "/1/";
  std::string far_c = "01/02 03:04:05 ";  // one stamp line, a far 'C' and no line feed
  for (int i = 0; i < 300; ++i) far_c += record + ", msgs 1/2 time: 1:02:03 ";
  far_c += "C  12345678 x";
  std::string digit_runs;  // every record reads the same long runs of digits and blanks
  for (int i = 0; i < 300; ++i) digit_runs += record + "/";
  digit_runs += ", msgs " + std::string(3000, '7') + "/" + std::string(2000, ' ') + "-" +
                std::string(3000, '9') + " " + std::string(40, '5') + ":55:55 C" +
                std::string(5000, '3');
  // Lettered separators in pairs: every pair asks the name-line rule, whose ',' lies far on.
  std::string lettered_pairs;
  for (int i = 0; i < 300; ++i)
    lettered_pairs +=
        "\xFE"
        "1\x82 x\xFE"
        "1\x88 y/" +
        record;
  lettered_pairs += ", msgs 1/2 time: 1:02:03 C  12345678 x";
  return {no_later_bytes, far_c, digit_runs, lettered_pairs};
}

TEST(GetItemAgainstReference, RememberingWalkReadsCraftedTextsAsTheByteLoopsDo) {
  for (const std::string& text : CraftedTexts()) {
    for (const Walk walk : {Walk::kRemembering, Walk::kNameLines}) {
      EXPECT_GT(CompareWalk(WithTerminator(text).data(), 0, {{kToday, kZone}}, walk), 100);
    }
  }
}

// A text that grows at its end while it is walked, moved to a new place now and then with its
// oldest bytes dropped: a call is taken once it read nothing up to the terminator, else made
// again when more text has come, and the calls taken are those of one walk over the whole text.
TEST(GetItemAgainstReference, RememberingWalkFollowsAGrowingMovingText) {
  std::vector<std::string> texts = CraftedTexts();
  texts.push_back(GeneratedLog(5, 200));
  texts.push_back(Damaged(GeneratedLog(6, 200), 6));
  constexpr std::size_t kKeptBehind = 300;  // more than GetItem looks behind its position
  for (std::size_t t = 0; t < texts.size(); ++t) {
    SCOPED_TRACE("text " + std::to_string(t));
    const std::vector<unsigned char> whole = WithTerminator(texts[t]);
    std::mt19937 random(static_cast<std::uint32_t>(t));
    SearchState state;
    SearchMemo memo;
    std::vector<unsigned char> buffer(1, 0);
    std::size_t buffer_offset = 0;  // of buffer[0] in the whole text
    std::size_t pos = 0;            // in the whole text
    std::size_t have = 0;           // bytes of the whole text in the buffer's window so far
    TextPos reference_last = nullptr;
    LogItem item{};
    LogItem expected_item{};
    int taken = 0;
    while (true) {
      const bool ended = have == texts[t].size();
      const TextPos begin = buffer.data();
      const TextPos end = begin + (have - buffer_offset);
      const TextPos result = GetItemRemembering(state, memo, kZone, DateSource::Fixed(kToday),
                                                begin, begin + (pos - buffer_offset), item);
      if (ended || (result != nullptr && memo.reach < reinterpret_cast<std::uintptr_t>(end))) {
        const TextPos expected = fuzz::reference::GetItem(
            reference_last, kZone, kToday, whole.data(), whole.data() + pos, expected_item);
        SCOPED_TRACE("call at offset " + std::to_string(pos));
        ASSERT_EQ(result == nullptr, expected == nullptr);
        if (result == nullptr) break;
        ASSERT_EQ(std::size_t(result - begin) + buffer_offset,
                  std::size_t(expected - whole.data()));
        ASSERT_EQ(std::memcmp(&item, &expected_item, sizeof item), 0);
        pos = std::size_t(expected - whole.data());
        ++taken;
        continue;
      }
      // Grows by a piece cut anywhere; now and then the kept bytes move to a new buffer.
      state.last_search_start = nullptr;  // a call made again starts afresh, as after a success
      have = std::min(texts[t].size(), have + 1 + random() % (random() % 2 == 0 ? 16 : 700));
      const std::size_t keep_from = pos > buffer_offset + kKeptBehind && random() % 3 == 0
                                        ? pos - kKeptBehind
                                        : buffer_offset;
      std::vector<unsigned char> grown(whole.begin() + std::ptrdiff_t(keep_from),
                                       whole.begin() + std::ptrdiff_t(have));
      grown.push_back(0);
      const auto old_address = reinterpret_cast<std::uintptr_t>(buffer.data());
      memo.Moved(old_address + (keep_from - buffer_offset),
                 reinterpret_cast<std::intptr_t>(grown.data()) -
                     static_cast<std::intptr_t>(old_address + (keep_from - buffer_offset)));
      buffer.swap(grown);
      buffer_offset = keep_from;
    }
    EXPECT_GT(taken, 5);
  }
}

}  // namespace
}  // namespace kelpa
