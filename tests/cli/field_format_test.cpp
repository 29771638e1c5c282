// The writers format fields straight into a buffer: names are converted and escaped in one pass
// from a table, eight plain bytes and sixteen CP866 bytes at a time, integers and times without
// std::string. Each fast path must give the bytes of the straightforward std::string functions it
// stands in for, and CP866 text the UTF-8 of the byte table, with every block converter.

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/base/cp866.h"
#include "cli/base/decimal.h"
#include "cli/base/output.h"
#include "cli/format/item_writers.h"
#include "cli/format/text_escape.h"
#include "cli/format/time_writer.h"
#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"

namespace kelpalog {
namespace {

// --- Names -------------------------------------------------------------------------------------

// The UTF-8 of CP866 bytes from the byte table alone: what the blocks must agree with.
std::string TableUtf8(std::string_view cp866) {
  std::string out;
  for (const char byte : cp866) {
    char utf8[3];
    out.append(utf8, PutCp866AsUtf8(utf8, static_cast<unsigned char>(byte)));
  }
  return out;
}

// Runs `check` once with each block converter that this processor can run, then restores the
// chosen one.
template <class Check>
void WithEachConverter(Check check) {
  const Cp866BlockConverter chosen = ChosenCp866Converter();
  for (const Cp866Variant& variant : Cp866Variants()) {
    if (!variant.usable) continue;
    SCOPED_TRACE(variant.name);
    ChooseCp866Converter(variant.convert);
    check();
  }
  ChooseCp866Converter(chosen);
}

// Letters with two-byte forms (А-п, р-я, Ё ё), ASCII, and the signs of 0xF8 to 0xFF, so that a
// block holds every kind the converter handles.
const std::string kCyrillicMix =
    "\x8F\xA0\x92\xE0\xAE\xA2 \x80.\x8F. \xF0\xAB\xAA\xA8\xAD\xA0 \xF1\xE1\xEF\xF8\xFA\xFD\xFF"
    "\xEF\xE0-\x9F\x9E\xB0"
    "abc\xE5\xA4\x8A";

struct NameFormat {
  const char* label;
  char* (*put)(char*, std::string_view, bool);
  char* (*put_item_name)(char*, const ItemName&, bool);
  void (*reference)(std::string&, std::string_view, bool);
};

const NameFormat kNameFormats[] = {
    {"json", PutJsonName, PutJsonName,
     [](std::string& out, std::string_view cp866, bool raw) {
       AppendJsonString(out, raw ? std::string(cp866) : TableUtf8(cp866), raw);
     }},
    {"csv", PutCsvName, PutCsvName,
     [](std::string& out, std::string_view cp866, bool raw) {
       AppendCsvField(out, raw ? std::string(cp866) : TableUtf8(cp866), raw);
     }},
    {"tsv", PutTsvName, PutTsvName,
     [](std::string& out, std::string_view cp866, bool raw) {
       AppendTsvField(out, raw ? std::string(cp866) : TableUtf8(cp866));
     }},
};

// Written into a heap buffer of exactly the promised room, so that a write past it is caught
// under the address sanitizer.
std::string Put(const NameFormat& format, std::string_view cp866, bool raw) {
  std::vector<char> buffer(NameFieldRoom(cp866.size()));
  char* const end = format.put(buffer.data(), cp866, raw);
  return {buffer.data(), end};
}

// The same name as GetItem leaves it in an item, with bytes after its NUL that must not count.
std::string PutFromItem(const NameFormat& format, std::string_view cp866, bool raw) {
  kelpa::LogItem item;
  std::memset(item.name, 'x', sizeof item.name);
  std::memcpy(item.name, cp866.data(), cp866.size());
  item.name[cp866.size()] = '\0';
  std::vector<char> buffer(NameFieldRoom(kelpa::kNameCapacity));
  char* const end = format.put_item_name(buffer.data(), item.name, raw);
  return {buffer.data(), end};
}

void ExpectSameAsReferenceNow(std::string_view cp866) {
  const bool fits_an_item =
      cp866.size() <= kelpa::kNameCapacity && cp866.find('\0') == std::string_view::npos;
  for (const NameFormat& format : kNameFormats) {
    for (const bool raw : {false, true}) {
      SCOPED_TRACE(std::string(format.label) + (raw ? " raw" : ""));
      std::string expected;
      format.reference(expected, cp866, raw);
      EXPECT_EQ(Put(format, cp866, raw), expected);
      if (fits_an_item) {
        EXPECT_EQ(PutFromItem(format, cp866, raw), expected);
      }
    }
  }
  std::string appended = "kept";
  AppendName(appended, cp866, false);
  EXPECT_EQ(appended, "kept" + TableUtf8(cp866));
}

void ExpectSameAsReference(std::string_view cp866) {
  WithEachConverter([&] { ExpectSameAsReferenceNow(cp866); });
}

TEST(NameFields, EveryByteAloneAndAllTogether) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) {
    const std::string one(1, static_cast<char>(byte));
    SCOPED_TRACE("byte " + std::to_string(byte));
    ExpectSameAsReference(one);
    all += one;
  }
  ExpectSameAsReference(all);
  ExpectSameAsReference("");
  // Names that fill an item: every byte but NUL, and a plain one.
  ExpectSameAsReference(all.substr(1, kelpa::kNameCapacity));
  ExpectSameAsReference(all.substr(256 - kelpa::kNameCapacity));
  ExpectSameAsReference(std::string(kelpa::kNameCapacity, 'a'));
}

// The plain-run paths read eight and sixteen bytes at a time, an item's name up to 48 at once: a
// byte that needs work at every position of a run, and at each edge of what makes a byte plain,
// must still be seen.
TEST(NameFields, ByteNeedingWorkAtEveryPositionOfPlainRuns) {
  const unsigned char kEdges[] = {0x00, 0x01, 0x1F, 0x20, 0x21, '"',  '\\', ',',  '\r',
                                  '\n', '\t', 0x7E, 0x7F, 0x80, 0x81, 0xA0, 0xFE, 0xFF};
  const std::string plain = "abcdefghijklmnopqrstuvw@abcdefghijklmnopqrstuvw@.ru";  // past 48
  for (const unsigned char edge : kEdges) {
    for (std::size_t at = 0; at <= plain.size(); ++at) {
      SCOPED_TRACE("byte " + std::to_string(edge) + " at " + std::to_string(at));
      std::string name = plain;
      name.insert(at, 1, static_cast<char>(edge));
      ExpectSameAsReference(name);
      ExpectSameAsReference(name.substr(0, at + 1));
    }
  }
}

// The blocks take sixteen bytes at a time and stop at a byte they leave to the table: every byte
// at the edges of the blocks of a Cyrillic name, and the bytes at the edges of what they handle
// at every position, must come out as the table has them, for names of every length around the
// block size.
TEST(NameFields, EveryByteAmongCyrillicLettersAroundTheBlockEdges) {
  for (int byte = 0; byte < 256; ++byte) {
    for (const std::size_t at : {0u, 1u, 15u, 16u, 17u, 31u, 32u, 33u}) {
      SCOPED_TRACE("byte " + std::to_string(byte) + " at " + std::to_string(at));
      std::string name = kCyrillicMix;
      name[at] = static_cast<char>(byte);
      ExpectSameAsReference(name);
    }
  }
  const unsigned char kEdges[] = {0x00, 0x1F, 0x20, '"',  '\\', 0x7E, 0x7F, 0x80, 0xAF, 0xB0,
                                  0xDF, 0xE0, 0xEF, 0xF0, 0xF7, 0xF8, 0xF9, 0xFE, 0xFF};
  for (const unsigned char edge : kEdges) {
    for (std::size_t at = 0; at < kCyrillicMix.size(); ++at) {
      SCOPED_TRACE("byte " + std::to_string(edge) + " at " + std::to_string(at));
      std::string name = kCyrillicMix;
      name[at] = static_cast<char>(edge);
      ExpectSameAsReference(name.substr(0, at + 1));
      ExpectSameAsReference(name);
    }
  }
  // Every length up to a full item: the blocks' reads past the name stay in the item's array.
  std::string long_name;
  while (long_name.size() < kelpa::kNameCapacity) long_name += kCyrillicMix;
  for (std::size_t length = 0; length <= kelpa::kNameCapacity; ++length) {
    SCOPED_TRACE(length);
    ExpectSameAsReference(long_name.substr(0, length));
    ExpectSameAsReference("user@example.ru " + long_name.substr(0, length));
  }
  // Longer than AppendName's chunks, with no byte to stop the blocks at a chunk's edge.
  std::string letters = "\xB0";  // left to the table: the blocks then start one byte on
  for (int word = 0; word < 40; ++word) letters += "\x8F\xA0\x92\xE0\xAE\xA2 ";
  ExpectSameAsReference(letters);
}

// A log's names are not trusted: in CSV, control bytes must not reach a terminal and a leading
// = + - or @ must not reach a spreadsheet as a formula. A ; is quoted as a , is, for spreadsheets
// that split on it.
TEST(NameFields, CsvEscapesControlBytesAndDisarmsFormulas) {
  struct Case {
    std::string_view cp866;
    bool raw;
    std::string_view csv;
  };
  const Case kCases[] = {
      {"\x1B]0;owned\x07\x1B[2J", false, R"("\x1B]0;owned\x07\x1B[2J")"},
      {"\x81\xe3\xe5; \xaa\xa0\xe1\xe1\xa0", false,
       "\"\xD0\x91\xD1\x83\xD1\x85; \xD0\xBA\xD0\xB0\xD1\x81\xD1\x81\xD0\xB0\""},
      {"a;b,c", false, R"("a;b,c")"},
      {R"x(=HYPERLINK("http://example.invalid/","open"))x", false,
       R"x("'=HYPERLINK(""http://example.invalid/"",""open"")")x"},
      {"+7 495 123", false, "'+7 495 123"},
      {"-1", false, "'-1"},
      {"@SUM(A1)", false, "'@SUM(A1)"},
      {"=\x8F\xA0", false, "'=\xD0\x9F\xD0\xB0"},
      {"=\x8F\xA0", true, R"('=\x8F\xA0)"},
      {"a=b-c", false, "a=b-c"},
      {"\t=1", false, R"(\t=1)"},
      {"two\r\nlines", false, R"(two\r\nlines)"},
      {R"(back\slash)", false, R"(back\\slash)"},
      {"\x7F", false, R"(\x7F)"},
  };
  const NameFormat& csv = kNameFormats[1];
  ASSERT_STREQ(csv.label, "csv");
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.cp866) + (c.raw ? " raw" : ""));
    WithEachConverter([&] {
      EXPECT_EQ(Put(csv, c.cp866, c.raw), c.csv);
      EXPECT_EQ(PutFromItem(csv, c.cp866, c.raw), c.csv);
      std::string reference;
      csv.reference(reference, c.cp866, c.raw);
      EXPECT_EQ(reference, c.csv);
    });
  }
}

// --- Integers, clocks and times ----------------------------------------------------------------

std::string PutText(char* (*put)(char*, std::int64_t), std::int64_t value) {
  char buffer[kPutRoom];
  return {buffer, put(buffer, value)};
}

TEST(Integers, MatchToCharsAtEveryDigitCountAndTheExtremes) {
  std::vector<std::int64_t> values = {
      INT32_MIN, -1,       0, 9, 10, 99, 100, INT32_MAX, UINT32_MAX, std::int64_t{UINT32_MAX} + 1,
      INT64_MIN, INT64_MAX};
  for (std::int64_t power = 1; power <= 1000000000000; power *= 10) {
    for (const std::int64_t value : {power - 1, power, -power, 1 - power}) values.push_back(value);
  }
  for (const std::int64_t value : values) {
    SCOPED_TRACE(value);
    char expected[24];
    char* const end = std::to_chars(expected, expected + sizeof expected, value).ptr;
    EXPECT_EQ(PutText(PutInteger, value), std::string(expected, end));
    if (value >= INT32_MIN && value <= INT32_MAX) {
      char buffer[kPutRoom];
      const char* const put = PutDecimal(buffer, static_cast<std::int32_t>(value));
      EXPECT_EQ(std::string_view(buffer, put - buffer), std::string_view(expected, end - expected));
    }
    if (value >= 0) {  // an offset
      char buffer[kPutRoom];
      const char* const put = PutDecimal(buffer, static_cast<std::uint64_t>(value));
      EXPECT_EQ(std::string_view(buffer, put - buffer), std::string_view(expected, end - expected));
    }
  }
  char buffer[kPutRoom];
  EXPECT_EQ(std::string_view(buffer, PutDecimal(buffer, std::uint64_t{UINT64_MAX}) - buffer),
            "18446744073709551615");
}

// The short numbers' path and the digit count, whose table changes at each power of two and
// each power of ten: every value up to six digits, and both sides of every power, against
// std::to_chars.
TEST(Integers, UnsignedDigitsAndTheirCountMatchToChars) {
  std::vector<std::uint32_t> values = {UINT32_MAX, UINT32_MAX - 1, INT32_MAX, 2147483648u};
  for (std::uint64_t power = 1; power <= UINT32_MAX; power *= 10) {
    for (const std::uint64_t value : {power - 1, power, power + 1}) values.push_back(value);
  }
  for (unsigned bit = 1; bit < 32; ++bit) {
    for (const std::uint32_t value : {(1u << bit) - 1, 1u << bit}) values.push_back(value);
  }
  for (std::uint32_t value = 0; value < 1000000; ++value) values.push_back(value);
  for (const std::uint32_t value : values) {
    char expected[16];
    char* const end = std::to_chars(expected, expected + sizeof expected, value).ptr;
    char buffer[kPutRoom];
    const char* const put = PutDecimal(buffer, value);
    ASSERT_EQ(std::string_view(buffer, put - buffer), std::string_view(expected, end - expected))
        << value;
    ASSERT_EQ(DecimalDigitCount(value), static_cast<unsigned>(end - expected)) << value;
  }
}

// Runs of values that mostly grow a little, with carries past the last two digits, steps back,
// jumps, signs, short values and the ends of the range: each must read as a fresh PutDecimal.
TEST(Integers, RunningDigitsAgreeWithAFreshFormat) {
  const std::vector<std::int32_t> values = {1767225605, 1767225605,
                                            1767225611, 1767225699,
                                            1767225700, 1767225799,
                                            1767225701, 1767225600,
                                            1767225650, 1767225749,
                                            99,         100,
                                            101,        199,
                                            0,          -5,
                                            -105,       -100,
                                            2147483600, 2147483647,
                                            INT32_MIN,  INT32_MIN + 99,
                                            100,        199,
                                            200,        999,
                                            1000,       1099,
                                            9999,       10000,
                                            10001,      19999,
                                            20000,      99999,
                                            100000,     100001,
                                            1767229999, 1767230000,
                                            1767239999, 1767230001,
                                            -10000,     -10001};
  RunningDecimal running;
  for (const std::int32_t value : values) {
    SCOPED_TRACE(value);
    char fresh[kPutRoom];
    char kept[kPutRoom];
    EXPECT_EQ(std::string(kept, running.Put(kept, value)),
              std::string(fresh, PutDecimal(fresh, value)));
  }
}

// Offsets grow by a record's length, past 2^32 and up to twenty digits.
TEST(Integers, RunningOffsetsAgreeWithAFreshFormat) {
  std::vector<std::uint64_t> values = {0, 1, 9999, 10000, 10150, 19999, 20000};
  for (const std::uint64_t start :
       {std::uint64_t{UINT32_MAX} - 300, std::uint64_t{99999999} - 150,
        std::uint64_t{9999999999999999} - 150, std::uint64_t{UINT64_MAX} - 20000}) {
    for (std::uint64_t value = start; value - start < 600; value += 73) values.push_back(value);
  }
  values.push_back(UINT64_MAX);
  values.push_back(5);  // back to one digit
  RunningOffset running;
  for (const std::uint64_t value : values) {
    SCOPED_TRACE(value);
    char fresh[kPutRoom];
    char kept[kPutRoom];
    EXPECT_EQ(std::string(kept, running.Put(kept, value)),
              std::string(fresh, PutDecimal(fresh, value)));
  }
}

TEST(Clocks, HoursUnboundedAndNegative) {
  struct Case {
    std::int32_t seconds;
    const char* expected;
  };
  const Case kCases[] = {
      {0, "0:00:00"},
      {59, "0:00:59"},
      {3599, "0:59:59"},
      {35999, "9:59:59"},
      {36000, "10:00:00"},
      {3600, "1:00:00"},
      {360000, "100:00:00"},
      {-1, "-0:00:01"},
      {-3600, "-1:00:00"},
      {INT32_MAX, "596523:14:07"},
      {INT32_MIN, "-596523:14:08"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.seconds);
    char buffer[kPutRoom];
    EXPECT_EQ(std::string(buffer, PutClock(buffer, c.seconds)), c.expected);
  }
}

struct TimeCase {
  UnixSeconds seconds;
  const char* expected;
};
// In no order: the writer's remembered day must be left whenever a time falls outside it.
const TimeCase kTimes[] = {
    {0, "1970-01-01T00:00:00Z"},          {86399, "1970-01-01T23:59:59Z"},
    {86400, "1970-01-02T00:00:00Z"},      {-1, "1969-12-31T23:59:59Z"},
    {-86400, "1969-12-31T00:00:00Z"},     {-86401, "1969-12-30T23:59:59Z"},
    {951782400, "2000-02-29T00:00:00Z"},  {951868799, "2000-02-29T23:59:59Z"},
    {1767225599, "2025-12-31T23:59:59Z"}, {1767225600, "2026-01-01T00:00:00Z"},
    {1767225605, "2026-01-01T00:00:05Z"}, {1767225599, "2025-12-31T23:59:59Z"},
    {INT32_MAX, "2038-01-19T03:14:07Z"},  {std::int64_t{INT32_MAX} + 1, "2038-01-19T03:14:08Z"},
    {INT32_MIN, "1901-12-13T20:45:52Z"},  {4102444800, "2100-01-01T00:00:00Z"},
};

TEST(IsoTimes, AroundDayAndYearEdgesWithAndWithoutTheRememberedDay) {
  IsoUtcWriter zulu;
  IsoUtcWriter spaced(false);
  for (const TimeCase& c : kTimes) {
    SCOPED_TRACE(c.seconds);
    char buffer[kPutRoom];
    EXPECT_EQ(std::string(buffer, PutIsoUtc(buffer, c.seconds)), c.expected);
    EXPECT_EQ(std::string(buffer, zulu.Put(buffer, c.seconds)), c.expected);
    std::string expected_spaced = c.expected;
    expected_spaced[10] = ' ';
    expected_spaced.pop_back();
    EXPECT_EQ(std::string(buffer, spaced.Put(buffer, c.seconds)), expected_spaced);
  }
}

TEST(IsoTimes, RememberedDayAgreesWithAFreshFormatOverASweep) {
  IsoUtcWriter writer;
  for (const UnixSeconds middle : {UnixSeconds{0}, UnixSeconds{1767225600}}) {
    for (UnixSeconds seconds = middle - 3 * 86400; seconds <= middle + 3 * 86400; seconds += 1237) {
      char remembered[kPutRoom];
      char fresh[kPutRoom];
      ASSERT_EQ(std::string(remembered, writer.Put(remembered, seconds)),
                std::string(fresh, PutIsoUtc(fresh, seconds)))
          << seconds;
    }
  }
}

// The wall clock: the remembered day and offset against a writer made afresh for each time, over
// both daylight-saving changes of a zone that has them, going forwards and back.
TEST(IsoTimes, LocalTimesWithRememberedDayAndOffsetAgreeWithFreshOnes) {
  const auto eastern_zone = PluginZone(kelpa::ZoneSettings{5 * 3600, true});
  const TimeZone* eastern = eastern_zone.get();
  const struct {
    UnixSeconds at;
    const char* expected;
  } known[] = {
      {1767225600, "2025-12-31T19:00:00-05:00"},  // winter
      {1775372399, "2026-04-05T01:59:59-05:00"},  // the last second before summer time
      {1775372400, "2026-04-05T03:00:00-04:00"},
      {1792904400, "2026-10-25T01:00:00-04:00"},  // the repeated hour, first in summer time
      {1792908000, "2026-10-25T01:00:00-05:00"},
  };
  TimeWriter remembering(eastern, TimeForm::kIso);
  for (const auto& c : known) {
    char buffer[kPutRoom];
    EXPECT_EQ(std::string(buffer, remembering.Put(buffer, c.at)), c.expected);
  }
  for (const TimeForm form : {TimeForm::kIso, TimeForm::kTable, TimeForm::kWithoutOffset}) {
    TimeWriter writer(eastern, form);
    for (UnixSeconds seconds = 1775372400 - 200000; seconds < 1792908000 + 200000;
         seconds += seconds % 3 == 0 ? 1337 : 4000000) {
      for (const UnixSeconds at : {seconds, seconds - 86400 * 40}) {
        char remembered[kPutRoom];
        char fresh[kPutRoom];
        TimeWriter once(eastern, form);
        ASSERT_EQ(std::string(remembered, writer.Put(remembered, at)),
                  std::string(fresh, once.Put(fresh, at)))
            << at;
      }
    }
  }
}

// The kept day's text through one writer, in order: a year's change, the skipped hour of spring
// and the repeated hour of autumn (the day's text holds under one offset only), the day after
// each, and a step back over a change; in UTC a year's change and back. The spreadsheet's form
// is the table's without the offset, which PutOffset gives apart.
TEST(IsoTimes, KeptDayTextAcrossDaysYearsAndOffsetChanges) {
  const auto eastern_zone = PluginZone(kelpa::ZoneSettings{5 * 3600, true});
  const TimeCase eastern_times[] = {
      {1767243599, "2025-12-31T23:59:59-05:00"}, {1767243600, "2026-01-01T00:00:00-05:00"},
      {1775372399, "2026-04-05T01:59:59-05:00"}, {1775372400, "2026-04-05T03:00:00-04:00"},
      {1775447999, "2026-04-05T23:59:59-04:00"}, {1775448000, "2026-04-06T00:00:00-04:00"},
      {1775372399, "2026-04-05T01:59:59-05:00"}, {1792904399, "2026-10-25T00:59:59-04:00"},
      {1792904400, "2026-10-25T01:00:00-04:00"}, {1792908000, "2026-10-25T01:00:00-05:00"},
      {1792907999, "2026-10-25T01:59:59-04:00"}, {1792990799, "2026-10-25T23:59:59-05:00"},
      {1792990800, "2026-10-26T00:00:00-05:00"}, {1767243599, "2025-12-31T23:59:59-05:00"},
  };
  const TimeCase utc_times[] = {
      {1767225599, "2025-12-31T23:59:59Z"}, {1767225600, "2026-01-01T00:00:00Z"},
      {1767311999, "2026-01-01T23:59:59Z"}, {1767225599, "2025-12-31T23:59:59Z"},
      {-1, "1969-12-31T23:59:59Z"},         {0, "1970-01-01T00:00:00Z"},
  };
  const struct {
    const TimeZone* zone;
    std::span<const TimeCase> times;
  } runs[] = {{eastern_zone.get(), eastern_times}, {nullptr, utc_times}};
  for (const auto& run : runs) {
    for (const TimeForm form : {TimeForm::kIso, TimeForm::kTable, TimeForm::kWithoutOffset}) {
      TimeWriter writer(run.zone, form);
      for (const TimeCase& c : run.times) {
        SCOPED_TRACE(c.seconds);
        std::string expected = c.expected;
        if (expected.back() == 'Z') expected.replace(expected.size() - 1, 1, "+00:00");
        const std::string offset = expected.substr(19);
        if (form != TimeForm::kIso) expected[10] = ' ';
        if (form == TimeForm::kTable && run.zone == nullptr) expected.resize(19);
        if (form == TimeForm::kIso && run.zone == nullptr) expected = c.expected;
        if (form == TimeForm::kWithoutOffset) expected.resize(19);
        char buffer[kPutRoom];
        EXPECT_EQ(std::string(buffer, writer.Put(buffer, c.seconds)), expected);
        EXPECT_EQ(std::string(buffer, writer.PutOffset(buffer)), offset);
      }
    }
  }
}

// --- Writers and the output --------------------------------------------------------------------

class RecordingOutput final : public Output {
 public:
  void Write(std::string_view bytes) override { writes.emplace_back(bytes); }
  std::vector<std::string> writes;
};

// The parallel reader splices what each Add writes, so an item's line must be whole when Add
// returns; the longest line (every name byte escaped at its longest, every number at its widest)
// must fit the writer's buffer.
TEST(ItemWriters, EachAddWritesItsWholeLongestLine) {
  kelpa::LogItem item{};
  item.time = INT32_MIN;
  item.clock_seconds = INT32_MIN;
  item.right_number = INT32_MIN;
  item.left_number = INT32_MIN;
  item.c_number = INT32_MIN;
  item.direction = 'O';
  std::string name(kelpa::kNameCapacity, '\x01');
  name.copy(item.name, name.size());

  struct Case {
    Format format;
    bool raw_names;
    std::string expected;
  };
  std::string escaped_json;
  std::string escaped_tsv;
  for (std::size_t i = 0; i < name.size(); ++i) escaped_json += "\\u0001";
  for (std::size_t i = 0; i < name.size(); ++i) escaped_tsv += "\\x01";
  const std::string numbers =
      "-2147483648,-2147483648,-596523:14:08,-2147483648,-2147483648,18446744073709551615\n";
  const Case kCases[] = {
      {Format::kJsonl, true,
       "{\"time\":\"1901-12-13T20:45:52Z\",\"time_seconds\":-2147483648,\"direction\":\"out\","
       "\"name\":\"" +
           escaped_json +
           "\",\"msgs\":-2147483648,\"kb\":-2147483648,\"clock\":\"-596523:14:08\","
           "\"clock_seconds\":-2147483648,\"c_number\":-2147483648,\"offset\":"
           "18446744073709551615,\"left_number\":-2147483648,\"right_number\":-2147483648}\n"},
      {Format::kCsv, true, "1901-12-13T20:45:52Z,-2147483648,out," + escaped_tsv + "," + numbers},
      {Format::kTsv, false,
       "1901-12-13T20:45:52Z\t-2147483648\tout\t" + escaped_tsv + "\t-2147483648\t-2147483648\t" +
           "-596523:14:08\t-2147483648\t-2147483648\t18446744073709551615\n"},
      {Format::kTable, false,
       "1901-12-13 20:45:52  out        -2147483648  -2147483648  -596523:14:08  -2147483648  "
       "18446744073709551615  " +
           escaped_tsv + "\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    RecordingOutput out;
    const auto writer = MakeItemWriter(c.format, c.raw_names, out);
    writer->Add(RecordView{item, UINT64_MAX});
    ASSERT_EQ(out.writes.size(), 1u);
    EXPECT_EQ(out.writes[0], c.expected);
  }
}

}  // namespace
}  // namespace kelpalog
