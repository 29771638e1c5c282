#include "records/get_item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "civil_time.h"
#include "cp866.h"
#include "guarded_text.h"
#include "in_both_layouts.h"

namespace kelpa {
namespace {

using testing::Cp866;
using testing::GuardedText;
using testing::InBothLayouts;
using testing::Utc;

constexpr std::size_t kNone = SIZE_MAX;
constexpr unsigned char kPreset = 0xCC;

const std::string kSep = "\xFE";
const std::string kIn = "\x82";   // Cyrillic capital VE, reported as 'I'
const std::string kOut = "\x88";  // Cyrillic capital I, reported as 'O'

constexpr ZoneSettings kUtc{0, false};
constexpr DateParts kToday = [] {
  DateParts date;
  date.year = 1999;
  date.month = 6;
  date.day = 15;
  return date;
}();

// The host's record with room after it. Every byte starts as kPreset, so a write outside the
// fields shows.
struct HostRecord {
  LogItem item;
  unsigned char after[36];
};
static_assert(sizeof(HostRecord) == 160);

HostRecord PresetRecord() {
  HostRecord record;
  std::memset(&record, kPreset, sizeof record);
  return record;
}

bool AllPreset(const void* start, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(start);
  return std::all_of(bytes, bytes + size, [](unsigned char b) { return b == kPreset; });
}

// What a call should write: `name` as stored, at most 99 bytes.
struct Item {
  char direction;
  std::int32_t c_number;
  std::string name;
  std::int32_t left_number;
  std::int32_t right_number;
  std::int32_t clock_seconds;
  std::int32_t time;
};

void ExpectItem(const HostRecord& record, const Item& expected) {
  const LogItem& item = record.item;
  EXPECT_EQ(item.direction, expected.direction);
  EXPECT_EQ(item.c_number, expected.c_number);
  ASSERT_LE(expected.name.size(), kNameCapacity);
  EXPECT_EQ(std::string_view(item.name, strnlen(item.name, sizeof item.name)), expected.name);
  EXPECT_EQ(item.name[expected.name.size()], '\0');
  EXPECT_TRUE(
      AllPreset(item.name + expected.name.size() + 1, sizeof item.name - expected.name.size() - 1))
      << "name bytes after its NUL were written";
  EXPECT_EQ(item.left_number, expected.left_number);
  EXPECT_EQ(item.right_number, expected.right_number);
  EXPECT_EQ(item.clock_seconds, expected.clock_seconds);
  EXPECT_EQ(item.time, expected.time);
  EXPECT_TRUE(AllPreset(item.not_written, sizeof item.not_written)) << "offsets 117..119 written";
  EXPECT_TRUE(AllPreset(record.after, sizeof record.after)) << "bytes from offset 124 written";
}

// A test text with its positions marked: '^' before the byte given to GetItem (else the first
// byte), '~' before the byte preset as the remembered search start, '|' before the byte whose
// position the call should return. The marks are not part of the text.
struct Marked {
  std::string bytes;
  std::size_t given = 0;
  std::size_t remembered = kNone;
  std::size_t result = kNone;
};

Marked ParseMarks(std::string_view marked) {
  Marked out;
  for (char c : marked) {
    if (c == '^') {
      out.given = out.bytes.size();
    } else if (c == '~') {
      out.remembered = out.bytes.size();
    } else if (c == '|') {
      out.result = out.bytes.size();
    } else {
      out.bytes += c;
    }
  }
  return out;
}

struct ItemCase {
  const char* what;
  std::string marked;
  Item expected;
};

void ExpectItems(const ItemCase* begin, const ItemCase* end) {
  for (const ItemCase* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->what);
    const Marked marked = ParseMarks(c->marked);
    InBothLayouts(marked.bytes, [&](const GuardedText& text) {
      SearchState state;
      if (marked.remembered != kNone) state.last_search_start = text.at(marked.remembered);
      HostRecord record = PresetRecord();
      const TextPos next =
          GetItem(state, kUtc, DateSource::Fixed(kToday), text.at(marked.given), record.item);
      ASSERT_NE(next, nullptr);
      EXPECT_EQ(text.offset_of(next), marked.result);
      ExpectItem(record, c->expected);
    });
  }
}

void ExpectNull(const std::string& bytes, std::size_t given) {
  InBothLayouts(bytes, [&](const GuardedText& text) {
    SearchState state;
    HostRecord record = PresetRecord();
    const HostRecord before = record;
    EXPECT_EQ(GetItem(state, kUtc, DateSource::Fixed(kToday), text.at(given), record.item),
              nullptr);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0) << "record changed";
  });
}

// The record of the worked example: its first line holds the first separator with the direction
// letter and the 'C', its second line the second separator, the name, the numbers and the clock.
const std::string kFirstLine = "\n05/03 10:20:30 " + kSep + "x" + kIn + " C abcdef 42\n";
const std::string kSecondLine = "05/03 10:20:31 " + kSep + "yNAME,ghijkl77/|88 mnopqr1:02:03\n";
const Item kExampleItem = {'I', 42, "NAME", 77, 88, 3723, Utc(1999, 3, 5, 10, 20, 30)};

TEST(GetItem, WorkedExample) {
  const std::string bytes = "\n05/03 10:20:30 " + kSep + "x" + kIn + " Cabcdef 42\n" +
                            "05/03 10:20:31 " + kSep + "yNAME,ghijkl77/88 mnopqr1:02:03\n";
  ASSERT_EQ(bytes.size(), 79u);
  InBothLayouts(bytes, [](const GuardedText& text) {
    SearchState state;
    HostRecord record = PresetRecord();
    const TextPos next = GetItem(state, kUtc, DateSource::Fixed(kToday), text.at(0), record.item);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(text.offset_of(next), 62u);
    ExpectItem(record,
               {'I', 42, "NAME", 77, 88, 1 * 3600 + 2 * 60 + 3, Utc(1999, 3, 5, 10, 20, 30)});
    // The step of the last search leaves the second separator as the remembered start.
    EXPECT_EQ(state.last_search_start, text.at(46));

    const HostRecord after_first = record;
    EXPECT_EQ(GetItem(state, kUtc, DateSource::Fixed(kToday), next, record.item), nullptr);
    EXPECT_EQ(std::memcmp(&record, &after_first, sizeof record), 0) << "record changed";
  });
}

std::string ReadFixture(const char* name) {
  // Under Wine the Unix path is reachable too: the build folder, and with it the current drive,
  // lies on the drive that maps the Unix root.
  std::ifstream file(std::string(KELPA_TEST_FIXTURES) + "/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// The offset in `text` of the '|' in `anchor`, a UTF-8 excerpt that occurs once in the text.
std::size_t OffsetOfMark(const std::string& text, std::string_view anchor) {
  const std::size_t mark = anchor.find('|');
  const std::string before = Cp866(anchor.substr(0, mark));
  const std::string excerpt = before + Cp866(anchor.substr(mark + 1));
  const std::size_t found = text.find(excerpt);
  if (found == std::string::npos || text.find(excerpt, found + 1) != std::string::npos) {
    ADD_FAILURE() << "anchor not found exactly once: " << anchor;
    return kNone;
  }
  return found + before.size();
}

// walk.log: a CP866 log of our own making with CR LF line ends (read it with iconv -f CP866).
// Incoming and outgoing records, a name with '/', a name longer than the record holds, a call
// that broke off before the next one began, a separator line without a direction letter, and a
// record whose 'C' stands on a line after its name.
const std::string kLongName =
    "Станция_узла_Пушкино_с_очень_длинным_названием_которое_не_помещается_в_поле_имени_записи_"
    "журнала_обмена";

TEST(GetItem, WalksARealisticLog) {
  const std::string log = ReadFixture("walk.log");
  ASSERT_FALSE(log.empty());
  ASSERT_GT(Cp866(kLongName).size(), kNameCapacity);
  // Moscow with daylight time; the log runs from July into January.
  constexpr ZoneSettings kMoscow{-10800, true};
  DateParts today;
  today.year = 2000;
  today.month = 1;
  today.day = 10;

  struct Step {
    Item expected;
    const char* next;  // where the returned position lies
  };
  const Step walk[] = {
      // July of last year, daylight time: UTC is four hours behind.
      {{'I', 33600, "2:5020/1042.7", 3, 5, 4 * 60 + 21, Utc(1999, 7, 15, 5, 1, 10)},
       "2:5020/|1042.7, файлы 3/5"},
      {{'O', 28800, Cp866(kLongName).substr(0, kNameCapacity), 0, 12, 99,
        Utc(1999, 12, 30, 20, 58, 1)},
       "файлы 0/|12"},
      // The first incoming call broke off: its separator is passed over.
      {{'I', 14400, Cp866("Павел Сидоров"), 1, 0, 35, Utc(2000, 1, 5, 5, 0, 30)}, "файлы 1/|0"},
      // The 'C' stands on the line after the name; that line's stamp gives the time.
      {{'O', 1234, "2:5020/1042.7", 2, 2, 45, Utc(2000, 1, 6, 11, 20, 46)},
       "2:5020/|1042.7, файлы 2/2"},
  };

  InBothLayouts(log, [&](const GuardedText& text) {
    SearchState state;
    TextPos pos = text.begin();
    for (const Step& step : walk) {
      SCOPED_TRACE(step.next);
      HostRecord record = PresetRecord();
      pos = GetItem(state, kMoscow, DateSource::Fixed(today), pos, record.item);
      ASSERT_NE(pos, nullptr);
      EXPECT_EQ(text.offset_of(pos), OffsetOfMark(log, step.next));
      ExpectItem(record, step.expected);
    }
    HostRecord record = PresetRecord();
    const HostRecord before = record;
    EXPECT_EQ(GetItem(state, kMoscow, DateSource::Fixed(today), pos, record.item), nullptr);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
  });
}

TEST(GetItem, ChoosesTheFirstSeparator) {
  const std::string tail = "NAME,ghijkl77/|88 mnopqr1:02:03\n";
  const ItemCase cases[] = {
      {"worked example record", kFirstLine + kSecondLine, kExampleItem},
      {"a separator followed by a lettered one is passed over",
       "\n" + kSep + "x" + kIn + " one " + kSep + "x" + kOut + " C abcdef 42 " + kSep + "y" + tail,
       {'O', 42, "NAME", 77, 88, 3723, 0}},
      {"a separator right after the first is the second",
       "\n" + kSep + kSep + kIn + tail + " C abcdef 42",
       {'I', 42, "NAME", 77, 88, 3723, 0}},
      // The byte after the given position is a candidate whatever it holds; the 'C' search
      // starts there, not at the given position.
      {"a letter three past the given position",
       "^Cbc" + kOut + "Cxxx77xx99 " + kSep + "y" + tail,
       {'O', 99, "NAME", 77, 88, 3723, 0}},
      {"an unlettered separator tested once when it is the remembered start",
       "x~" + kSep + " ab" + kFirstLine + kSecondLine, kExampleItem},
      {"an unlettered separator tested twice otherwise",
       "x" + kSep + " ab" + kFirstLine + kSecondLine, kExampleItem},
      // A remembered start on the separator two past the given position is stepped over when
      // the search for the second separator starts on it.
      {"remembered start two past the given position",
       "ab~" + kSep + kIn + " C abcdef 42 " + kSep + "y" + tail,
       {'I', 42, "NAME", 77, 88, 3723, 0}},
      {"no remembered start two past the given position",
       "ab" + kSep + kIn + " C abcdef 42 " + kSep + "yNAME,ghijkl77/|88 mnopqr1:02:03\n",
       {'I', 42, " C abcdef 42 " + kSep + "yNAME", 77, 88, 3723, 0}},
  };
  ExpectItems(std::begin(cases), std::end(cases));
}

TEST(GetItem, ReadsTheFieldsAfterTheName) {
  const std::string stamp2 = "05/03 10:20:31 " + kSep + "y";
  const ItemCase cases[] = {
      {"empty name",
       kFirstLine + stamp2 + ",ghijkl77/|88 mnopqr1:02:03\n",
       {'I', 42, "", 77, 88, 3723, Utc(1999, 3, 5, 10, 20, 30)}},
      {"a '/' at the number position",
       kFirstLine + stamp2 + "NAME,ghijkl/|88 mnopqr1:02:03\n",
       {'I', 42, "NAME", 0, 88, 3723, Utc(1999, 3, 5, 10, 20, 30)}},
      {"a '/' in the name",
       kFirstLine + stamp2 + "2:5020/|1042,ghijkl77/88 mnopqr1:02:03\n",
       {'I', 42, "2:5020/1042", 77, 88, 3723, Utc(1999, 3, 5, 10, 20, 30)}},
      {"the name runs on across lines and separators",
       kFirstLine + stamp2 + "NA\r\nME" + kSep + " " + kIn + "z,ghijkl77/|88 mnopqr1:02:03\n",
       {'I', 42, "NA\r\nME" + kSep + " " + kIn + "z", 77, 88, 3723, Utc(1999, 3, 5, 10, 20, 30)}},
      {"a two-digit hour reads as hours only",
       kFirstLine + stamp2 + "NAME,ghijkl77/|88 mnopqr12:34:56\n",
       {'I', 42, "NAME", 77, 88, 12 * 3600, Utc(1999, 3, 5, 10, 20, 30)}},
      {"the 'C' in a later record",
       "\n05/03 10:20:30 " + kSep + "x" + kIn + " no c\n" + stamp2 +
           "NAME,ghijkl77/|88 mnopqr1:02:03\n" + "06/03 11:00:00 " + kSep + "x" + kOut +
           " C abcdef 43\n",
       {'I', 43, "NAME", 77, 88, 3723, Utc(1999, 3, 6, 11)}},
      {"the 'C' on a line without a stamp",
       "\n05/03 10:20:30 " + kSep + "x" + kIn + "\n C abcdef 42\n" + stamp2 +
           "NAME,ghijkl77/|88 mnopqr1:02:03\n",
       {'I', 42, "NAME", 77, 88, 3723, 0}},
      {"exactly 20 bytes after the second separator",
       kFirstLine + "05/03 10:20:31 " + kSep + "yNAME,ghijkl77/|88 mn",
       {'I', 42, "NAME", 77, 88, 0, Utc(1999, 3, 5, 10, 20, 30)}},
  };
  ExpectItems(std::begin(cases), std::end(cases));
}

TEST(GetItem, StoresAtMost99NameBytes) {
  for (std::size_t length : {98u, 99u, 100u, 101u, 250u}) {
    SCOPED_TRACE(length);
    const std::string name(length, 'n');
    const ItemCase c = {
        "long name",
        kFirstLine + "05/03 10:20:31 " + kSep + "y" + name + ",ghijkl77/|88 mnopqr1:02:03\n",
        {'I', 42, name.substr(0, kNameCapacity), 77, 88, 3723, Utc(1999, 3, 5, 10, 20, 30)}};
    ExpectItems(&c, &c + 1);
  }
}

TEST(GetItem, NullLeavesTheRecordUntouched) {
  struct NullCase {
    const char* what;
    std::string marked;
  };
  const std::string second = "05/03 10:20:31 " + kSep;
  const NullCase cases[] = {
      {"empty text", ""},
      {"given the terminator", "abc^"},
      {"given the last byte", "ab^c"},
      {"no separator", "\n05/03 10:20:30 a plain line\n05/03 10:20:31 another one\n"},
      {"no direction letter two past a separator",
       "\n05/03 10:20:30 " + kSep + " \x8Eshibka\n" + kSep + "xy" + kIn + "zzzzzzzzzzzzzzzzzzzzzz"},
      {"a separator as the last byte", "x" + kSep},
      {"a separator and one byte", "x" + kSep + " "},
      {"no second separator", kFirstLine + "05/03 10:20:31 yNAME,ghijkl77/88 mnopqr1:02:03\n"},
      {"only lettered separators", kSep + "x" + kIn + kSep + "x" + kOut + " C " + kSep + " " + kIn},
      {"19 bytes after the second separator", kFirstLine + second + "yNAME,ghijkl77/88 m"},
      {"the text ends right after the second separator", kFirstLine + second},
      {"given position past the record",
       kFirstLine + second + "yNAME,ghijkl77/^88 mnopqr1:02:03\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Marked marked = ParseMarks(c.marked);
    ExpectNull(marked.bytes, marked.given);
  }
}

// Where a skip or a search runs into the end of the text, the position stops on the terminator:
// the numbers read there are 0, the clock reads what text it has, the 'C' stamp is the last
// line's, and the returned position is the terminator at most. Nothing past it is read.
TEST(GetItem, StopsEverySkipAtTheEndOfTheText) {
  const std::string second = "05/03 10:20:31 " + kSep + "y";
  const std::string no_c = "\n05/03 10:20:30 " + kSep + "x" + kIn + " no c\n";
  const std::int32_t first_stamp = Utc(1999, 3, 5, 10, 20, 30);
  const std::int32_t last_stamp = Utc(1999, 3, 5, 10, 20, 31);
  const ItemCase cases[] = {
      {"no 'C' after the first separator",
       no_c + second + "NAME,ghijkl77/|88 mnopqr1:02:03",
       {'I', 0, "NAME", 77, 88, 3723, last_stamp}},
      {"the 'C' within 8 bytes of the end",
       no_c + second + "NAME,ghijkl77/|88 mnopqr1:02:03 C 12",
       {'I', 0, "NAME", 77, 88, 3723, last_stamp}},
      {"the name ends at the terminator",
       kFirstLine + second + "NAME runs to the end of the text|",
       {'I', 42, "NAME runs to the end of the text", 0, 0, 0, first_stamp}},
      {"the ',' within 7 bytes of the end",
       kFirstLine + second + "NAME long enough here,12/|3",
       {'I', 42, "NAME long enough here", 0, 0, 0, first_stamp}},
      {"no '/' after the number position",
       kFirstLine + second + "NAME,ghijkl77 88 mnopqr1:02:03|",
       {'I', 42, "NAME", 77, 0, 0, first_stamp}},
      {"the '/' is the last byte",
       kFirstLine + second + "NAME long enough,ghijkl77/|",
       {'I', 42, "NAME long enough", 77, 0, 0, first_stamp}},
      {"no ' ' after the slash",
       kFirstLine + second + "NAME long enough,ghijkl77/|88",
       {'I', 42, "NAME long enough", 77, 88, 0, first_stamp}},
      {"the ' ' within 7 bytes of the end",
       kFirstLine + second + "NAME,ghijkl77/|88 mnop",
       {'I', 42, "NAME", 77, 88, 0, first_stamp}},
      {"the clock cut after its hour",
       kFirstLine + second + "NAME,ghijkl77/|88 mnopqr1",
       {'I', 42, "NAME", 77, 88, 3600, first_stamp}},
      {"the clock cut after its minutes",
       kFirstLine + second + "NAME,ghijkl77/|88 mnopqr1:02",
       {'I', 42, "NAME", 77, 88, 3600 + 120, first_stamp}},
      {"the clock cut in its seconds",
       kFirstLine + second + "NAME,ghijkl77/|88 mnopqr1:02:0",
       {'I', 42, "NAME", 77, 88, 3600 + 120, first_stamp}},
  };
  ExpectItems(std::begin(cases), std::end(cases));

  // A result on the terminator ends the walk.
  const Marked marked = ParseMarks(kFirstLine + second + "NAME,ghijkl77 88 mnopqr1:02:03|");
  ExpectNull(marked.bytes, marked.result);
}

}  // namespace
}  // namespace kelpa

namespace kelpa {
namespace {

// A name line without '/' sends the next call into the following line's stamp. That record's
// stamp line then starts before the given position, and only the wider bound finds it.
TEST(GetItem, FindsTheStampLineThatStartsBeforeTheGivenPosition) {
  const std::string bytes = "\n05/03 10:20:30 " + kSep + "x" + kIn + " Cabcdef 42\n" +
                            "05/03 10:20:31 " + kSep + "yNAME,ghijkl77 88 mnopqr1:02:03\n" +
                            "06/03 11:00:00 " + kSep + "x" + kOut + " Cabcdef 43\n" +
                            "06/03 11:00:01 " + kSep + "yNEXT,ghijkl77/88 mnopqr1:02:03\n";
  InBothLayouts(bytes, [&bytes](const GuardedText& text) {
    for (const bool wide : {true, false}) {
      SCOPED_TRACE(wide ? "bounded at the text's start" : "bounded at the given position");
      SearchState state;
      HostRecord record = PresetRecord();
      const TextPos resumed =
          GetItem(state, kUtc, DateSource::Fixed(kToday), text.at(0), text.at(0), record.item);
      ASSERT_NE(resumed, nullptr);
      ASSERT_EQ(text.offset_of(resumed), bytes.find("06/") + 3) << "resumes inside the stamp";
      const TextPos text_start = wide ? text.at(0) : resumed;
      ASSERT_NE(GetItem(state, kUtc, DateSource::Fixed(kToday), text_start, resumed, record.item),
                nullptr);
      EXPECT_EQ(record.item.c_number, 43);
      EXPECT_EQ(record.item.time, wide ? Utc(1999, 3, 6, 11, 0, 0) : 0);
    }
  });
}

}  // namespace
}  // namespace kelpa

namespace kelpa {
namespace {

// The look before the given position is bounded, so that a text without line feeds does not
// make every record rescan it from its start.
TEST(GetItem, LooksAtMost256BytesBeforeTheGivenPosition) {
  const std::string filler(400, 'a');
  const std::string bytes = "05/03 10:20:30 " + filler + kSep + "x" + kIn + " Cabcdef 42 " + kSep +
                            "yNAME,ghijkl77/88 mnopqr1:02:03\n";
  struct Case {
    std::size_t given;
    std::int32_t time;
  };
  const Case cases[] = {
      {100, Utc(1999, 3, 5, 10, 20, 30)}, {256, Utc(1999, 3, 5, 10, 20, 30)}, {257, 0}, {400, 0}};
  InBothLayouts(bytes, [&cases](const GuardedText& text) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.given);
      SearchState state;
      HostRecord record = PresetRecord();
      ASSERT_NE(GetItem(state, kUtc, DateSource::Fixed(kToday), text.at(0), text.at(c.given),
                        record.item),
                nullptr);
      EXPECT_EQ(record.item.time, c.time);
    }
  });
}

}  // namespace
}  // namespace kelpa
