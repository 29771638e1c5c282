// The console's UTF-16 comes from output written in pieces of any size: every case must convert
// the same whole and cut in two at every byte.

#include "cli/base/utf8_to_utf16.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace kelpalog {
namespace {

// Both views take their length from a literal's terminator, so a case cannot hold a zero byte.
struct Case {
  const char* label;
  std::string_view utf8;
  std::u16string_view utf16;
};

// A sequence cut short gives one U+FFFD for the bytes that fitted, as E2 84 before z; E0 80 AF
// gives three, since 80 cannot follow E0.
const Case kCases[] = {
    {"ASCII", "time\tname\r\n", u"time\tname\r\n"},
    {"two-byte Cyrillic", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80", u"Петр"},
    {"three-byte", "\xE2\x84\x96 \xE2\x82\xAC", u"№ €"},
    {"four-byte, a surrogate pair", "a\xF0\x9F\x93\xA7z", u"a\U0001F4E7z"},
    {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
    {"lone continuation byte", "a\x80z", u"a\uFFFDz"},
    {"bytes that start nothing", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"cut short before ASCII", "\xE2\x84z", u"\uFFFDz"},
    {"cut short before another start", "\xD0\xD0\x9F", u"\uFFFDП"},
    {"overlong three-byte form", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
    {"past U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"cut short at the end", "ok\xF0\x9F\x93", u"ok\uFFFD"},
};

TEST(Utf8ToUtf16Test, WholeAndCutAtEveryByte) {
  for (const Case& c : kCases) {
    // Both ends are included, so one piece is empty at cut 0 and at the full size.
    for (std::size_t cut = 0; cut <= c.utf8.size(); ++cut) {
      SCOPED_TRACE(std::string(c.label) + ", cut at " + std::to_string(cut));
      Utf8ToUtf16 converter;
      std::u16string out;
      converter.Convert(c.utf8.substr(0, cut), out);
      converter.Convert(c.utf8.substr(cut), out);
      // Only now is it certain that no byte follows: F0 9F 93 at the end becomes a single U+FFFD.
      converter.Finish(out);
      EXPECT_EQ(out, c.utf16);
    }
  }
}

TEST(Utf8ToUtf16Test, OneByteAtATime) {
  const std::string_view utf8 = "\xD0\x9F\xE2\x84\x96\xF0\x9F\x93\xA7";
  Utf8ToUtf16 converter;
  std::u16string out;
  // Each view covers a loop variable that is gone after the call, so an unfinished sequence must
  // be kept by the converter itself, over three calls for F0 9F 93 A7.
  for (const char byte : utf8) converter.Convert({&byte, 1}, out);
  converter.Finish(out);
  EXPECT_EQ(out, u"П№\U0001F4E7");
}

}  // namespace
}  // namespace kelpalog
