// A log's text saved again by an editor: how its first bytes are told (RecognizeTextKind), how
// it is read back to the log's bytes (RecodeSource), and what opening such an input does
// (MaybeRecode): a note, a refusal, or the input handed on untouched.

#include "cli/input/recode_source.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cli/base/cp866.h"
#include "cli/input/code_pages.h"
#include "cli/input/decompress_source.h"
#include "cli/input/memory_source.h"
#include "cli/input/text_kind.h"
#include "tests/cp866.h"

namespace kelpalog {
namespace {

using Bytes = std::string;  // bytes, whatever their encoding
using kelpa::testing::Cp866;

// The span borrows the string's bytes and owns nothing, so the string must stay alive and
// unchanged for as long as a source reads through it.
std::span<const unsigned char> Span(const Bytes& bytes) {
  return {reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()};
}

// The session's opening line holds the letter х (0xE5 in CP866) that TestBlock looks for.
const std::string kLog =
    "28/12 08:00:00 Журнал сеансов связи открыт, их 3\r\n"
    "28/12 08:59:09 ■ Входящее сообщение Conn.ID 1041\r\n"
    "28/12 08:59:10 ■ Ёлкина Мария, msgs 4/60 time: 0:03:23\r\n";
// No line here holds the separator ■, so no record can be framed from this text: it is the case
// where the first bytes alone leave the kind open.
const std::string kSessionLines =
    "28/12 08:00:00 Журнал сеансов связи открыт\r\n"
    "28/12 08:59:05 Соединение с mail.example.ru:110\r\n";

// The code points of a UTF-8 text (the test's own, well formed).
std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the sequence's length, and the mask below keeps its payload bits: 0x1F
    // for two bytes, 0x0F for three, 0x07 for four. For ■, E2 96 A0, the code grows from 0x2 to
    // 0x96 to 0x25A0.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
    // The mask also drops the sign bits that a negative char brings when it is widened.
    for (std::size_t k = 1; k < length; ++k) code = code << 6 | (utf8[i + k] & 0x3Fu);
    out += code;
    i += length;
  }
  return out;
}

Bytes Utf16(const std::string& utf8, bool little, bool mark) {
  Bytes out;
  // Writes one 16-bit unit, low byte first when `little` is set. The callers below pass values
  // under 0x10000 only; larger code points are split into two units first.
  const auto put = [&](char32_t unit) {
    out += static_cast<char>(little ? unit & 0xFF : unit >> 8);
    out += static_cast<char>(little ? unit >> 8 : unit & 0xFF);
  };
  // The mark goes through the same byte order as the text, so it comes out as FF FE in
  // little-endian and FE FF in big-endian form.
  if (mark) put(0xFEFF);
  for (const char32_t code : CodePoints(utf8)) {
    if (code < 0x10000) {
      put(code);
    } else {
      // A code point past 0xFFFF becomes a surrogate pair, ten bits in each half. U+1F600 less
      // 0x10000 is 0xF600, whose upper bits are 0x3D and lower bits 0x200, which gives D83D DE00.
      put(0xD800 + ((code - 0x10000) >> 10));
      put(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return out;
}

// The Windows-1251 bytes of Russian text; '?' for ■, as editors write what the page lacks.
Bytes Windows1251(const std::string& utf8) {
  Bytes out;
  for (const char32_t code : CodePoints(utf8)) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code >= 0x410 && code < 0x450) {
      // The letters А to я stand in one unbroken run in both Unicode and Windows-1251, so an
      // offset is enough: я, 0x44F, gives 0xC0 + 0x3F = 0xFF. Ё and ё lie outside the run and are
      // handled apart.
      out += static_cast<char>(0xC0 + (code - 0x410));
    } else {
      out += code == 0x401 ? '\xA8' : code == 0x451 ? '\xB8' : '?';
    }
  }
  return out;
}

// The UTF-8 form of bytes, read as CP866.
std::string Cp866AsUtf8(const Bytes& cp866) {
  std::string out;
  AppendCp866AsUtf8(out, cp866);
  return out;
}

// Everything a source gives, read `read_size` bytes at a time.
Bytes ReadAll(ByteSource& source, std::size_t read_size = 4096) {
  Bytes out;
  std::vector<unsigned char> buffer(read_size);
  // A read of 0 bytes means the end of the input and stops the loop; a short read does not. A
  // failure of the source passes through as its exception.
  while (const std::size_t got = source.Read(buffer)) {
    out.append(reinterpret_cast<const char*>(buffer.data()), got);
  }
  return out;
}

// `chunk` goes to the source under the recoder and `read_size` bounds what is asked of the
// recoder, so a test can cut the input and the output independently. The source is read to its end
// before this returns, so a temporary `text` is alive throughout.
Bytes Recode(const Bytes& text, Recoding recoding, std::size_t chunk = SIZE_MAX,
             std::size_t read_size = 4096) {
  const auto source = RecodeSource(std::make_unique<MemorySource>(Span(text), chunk), recoding);
  return ReadAll(*source, read_size);
}

// The second field says whether the text begins with a byte-order mark. The third is the code page
// in which the log's bytes were read before they were saved as Unicode.
constexpr Recoding kUtf8{UnicodeForm::kUtf8, false, CodePage::kCp866};
constexpr Recoding kUtf16Le{UnicodeForm::kUtf16Le, true, CodePage::kCp866};
constexpr Recoding kUtf16Be{UnicodeForm::kUtf16Be, true, CodePage::kCp866};

TEST(ByteFor, GivesEachByteOfEitherCodePageBackForItsCharacter) {
  for (unsigned byte = 0x01; byte < 0x100; ++byte) {
    SCOPED_TRACE(byte);
    // Bytes below 0x80 are their own code points; the rest are looked up from the table's start at
    // 0x80. The round trip holds only while no character stands for two bytes.
    const char32_t code = byte < 0x80 ? byte : kCp866UpperHalf[byte - 0x80];
    EXPECT_EQ(ByteFor(CodePage::kCp866, code), byte);
  }
  const struct Case {
    CodePage page;
    char32_t code;
    // Empty when the page has no byte for the character.
    std::optional<unsigned char> byte;
  } cases[] = {
      {CodePage::kWindows1251, U'А', 0xC0},   {CodePage::kWindows1251, U'я', 0xFF},
      {CodePage::kWindows1251, U'Ё', 0xA8},   {CodePage::kWindows1251, U'ё', 0xB8},
      {CodePage::kWindows1251, U'‚', 0x82},   {CodePage::kWindows1251, U'€', 0x88},
      {CodePage::kWindows1251, 0x0098, 0x98},  // no character; Windows reads it so
      {CodePage::kWindows1251, U'■', {}},     {CodePage::kCp866, U'€', {}},
      {CodePage::kCp866, 0x0400, {}},         {CodePage::kCp866, 0xFEFF, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code));
    EXPECT_EQ(ByteFor(c.page, c.code), c.byte);
  }
}

TEST(RecodeSource, GivesBackEveryCp866ByteFromEachFormHoweverTheReadsFall) {
  Bytes all;
  // All 255 bytes other than NUL, which has its own case in the next test. Their UTF-8 form mixes
  // characters of one, two and three bytes.
  for (unsigned byte = 1; byte < 0x100; ++byte) all += static_cast<char>(byte);
  const std::string utf8 = Cp866AsUtf8(all);
  const struct Case {
    const char* label;
    Bytes text;
    Recoding recoding;
  } cases[] = {
      {"UTF-8", utf8, kUtf8},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + utf8, {UnicodeForm::kUtf8, true}},
      {"UTF-16LE", Utf16(utf8, true, true), kUtf16Le},
      {"UTF-16BE", Utf16(utf8, false, true), kUtf16Be},
      {"UTF-16LE without a mark", Utf16(utf8, true, false), {UnicodeForm::kUtf16Le, false}},
  };
  for (const Case& c : cases) {
    // Chunks of 1, 2, 3 and 5 bytes end inside UTF-8 sequences and UTF-16 units, so the recoder
    // has to carry an unfinished character over from one read to the next. Reads of 1 and 7 bytes
    // likewise make it hold back output that does not fit.
    for (const std::size_t chunk : {1, 2, 3, 5, 4096}) {
      for (const std::size_t read_size : {1, 7, 4096}) {
        SCOPED_TRACE(std::string(c.label) + ", chunks of " + std::to_string(chunk) + ", reads of " +
                     std::to_string(read_size));
        EXPECT_EQ(Recode(c.text, c.recoding, chunk, read_size), all);
      }
    }
  }
}

// A valid beginning of a sequence that is then cut counts as one character: E2 96 gives one
// question mark. Bytes that can begin no valid sequence count one by one, so C0 80 gives two and
// ED A0 80 gives three. A well-formed character without a byte in CP866 gives one, however long it
// is.
TEST(RecodeSource, WritesAQuestionMarkForWhatHasNoByte) {
  const struct Case {
    const char* label;
    // Texts with NUL bytes inside are built with an explicit length, since a plain literal would
    // end at the first NUL. The six bytes 61 00 00 DC 62 00, for instance, are the UTF-16LE units
    // 0x61, 0xDC00 and 0x62.
    Bytes text;
    Recoding recoding;
    Bytes expected;
  } cases[] = {
      {"a byte no UTF-8 sequence begins with",
       "a\xFF"
       "b",
       kUtf8, "a?b"},
      {"an overlong form",
       "a\xC0\x80"
       "b",
       kUtf8, "a??b"},
      {"a surrogate in UTF-8",
       "a\xED\xA0\x80"
       "b",
       kUtf8, "a???b"},
      {"a sequence cut by the input's end", "a\xE2\x96", kUtf8, "a?"},
      {"a sequence cut by its next character",
       "a\xE2\x96"
       "b",
       kUtf8, "a?b"},
      {"a character past the plane",
       "a\xF0\x9F\x98\x80"
       "b",
       kUtf8, "a?b"},
      {"a character CP866 lacks", "a€b", kUtf8, "a?b"},
      {"a byte-order mark after the start",
       "a\xEF\xBB\xBF"
       "b",
       kUtf8, "a?b"},
      {"a surrogate pair in UTF-16",
       Utf16("a\xF0\x9F\x98\x80"
             "b",
             true, true),
       kUtf16Le, "a?b"},
      {"a lone low surrogate",
       Bytes("a\0\x00\xDC"
             "b\0",
             6),
       {UnicodeForm::kUtf16Le},
       "a?b"},
      {"a lone high surrogate",
       Bytes("a\0\x00\xD8"
             "b\0",
             6),
       {UnicodeForm::kUtf16Le},
       "a?b"},
      {"an odd byte at the end", Bytes("a\0b", 3), {UnicodeForm::kUtf16Le}, "a?"},
      {"NUL", Bytes("\0a\0\0", 4), {UnicodeForm::kUtf16Be}, Bytes("a\0", 2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Recode(c.text, c.recoding), c.expected);
    // Again a byte at a time, in and out: a cut or invalid sequence must give the same number of
    // question marks when its bytes arrive in separate reads.
    EXPECT_EQ(Recode(c.text, c.recoding, 1, 1), c.expected);
  }
}

TEST(RecodeSource, ReadsTheLogsBytesBackThroughTheCodePageTheyWereReadIn) {
  // The log's bytes read as Windows-1251 and saved as UTF-8: ■ became ю, В ‚, х е, о ®.
  const std::string mojibake = "28/12 08:59:09 \xD1\x8E \xE2\x80\x9A\xD0\xB5\xC2\xAE x\r\n";
  // ю is U+044E, in Windows-1251 the byte 0xC0 + 0x3E = 0xFE, which is ■ in CP866. The characters
  // ‚, е and ® go back to 82, E5 and AE in the same way.
  EXPECT_EQ(Recode(mojibake, {UnicodeForm::kUtf8, false, CodePage::kWindows1251}),
            "28/12 08:59:09 \xFE \x82\xE5\xAE x\r\n");
}

// Turns the result into one string, so that a failed comparison shows the whole answer. An empty
// optional means that more bytes are needed, which differs from a decision to leave the text as it
// stands.
std::string KindName(const std::optional<TextKind>& kind) {
  if (!kind) return "undecided";
  switch (kind->kind) {
    case TextKind::Kind::kAsItStands:
      return "as it stands";
    case TextKind::Kind::kWindows1251:
      return "Windows-1251";
    case TextKind::Kind::kZip:
      return "zip";
    case TextKind::Kind::kRecoded:
      break;
  }
  // Only the recoded kind reaches this point, and the recoding is read for that kind alone.
  const Recoding& r = kind->recoding;
  return std::string(UnicodeFormName(r.form)) + (r.byte_order_mark ? " marked" : "") +
         ", read as " + CodePageName(r.read_as);
}

TEST(RecognizeTextKind, TellsACopyByItsFirstBytesAndNoSoonerThanTheyTell) {
  const Bytes log = Cp866(kLog);
  const std::string utf8 = kLog;
  // The log's bytes read as Windows-1251: each byte the character Windows-1251 gives it.
  std::string mojibake;
  for (const unsigned char byte : log) {
    // The 64 characters for bytes 0x80 to 0xBF, indexed from 0x80. Byte 0x98 has no character in
    // the page and keeps its own number, as the ByteFor test expects. From 0xC0 up the letters are
    // consecutive and need no table: 0xFE gives 0x410 + 0x3E, which is ю.
    static constexpr char16_t kUpper[] =
        u"ЂЃ‚ѓ„…†‡€‰Љ‹ЊЌЋЏђ‘’“”•–—\u0098™љ›њќћџ"
        u"\u00A0ЎўЈ¤Ґ¦§Ё©Є«¬\u00AD®Ї°±Ііґµ¶·ё№є»јЅѕї";
    const char32_t code = byte < 0x80   ? byte
                          : byte < 0xC0 ? kUpper[byte - 0x80]
                                        : 0x410 + (byte - 0xC0);
    if (code < 0x80) {
      mojibake += static_cast<char>(code);
    } else if (code < 0x800) {
      mojibake += static_cast<char>(0xC0 | code >> 6);
      mojibake += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      // Punctuation such as ‚, U+201A, needs three bytes: E2 80 9A. Nothing in the table or the
      // letter run lies past 0xFFFF, so there is no four-byte form here.
      mojibake += static_cast<char>(0xE0 | code >> 12);
      mojibake += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      mojibake += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  // Text without a framed record that is at least kTextKindBytes long: the answer has to come
  // although the input has not ended, as no more bytes will be looked at.
  const Bytes many_session_lines = [&] {
    Bytes text;
    while (text.size() < kTextKindBytes) text += Cp866(kSessionLines);
    return text;
  }();
  const struct Case {
    const char* label;
    // The case cut inside a character keeps only the first of ■'s three bytes, so its separator is
    // not yet complete.
    Bytes start;
    // Whether `start` is the whole input. The same session lines are undecided while more may
    // follow and decided once they are known to be all there is.
    bool ended;
    std::string kind;
  } cases[] = {
      {"an empty input", "", true, "as it stands"},
      {"a few bytes of an input that goes on", "28/1", false, "undecided"},
      {"the log, its first record framed", log, false, "as it stands"},
      {"the log's session lines, the input going on", Cp866(kSessionLines), false, "undecided"},
      {"the log's session lines to the end", Cp866(kSessionLines), true, "as it stands"},
      {"session lines filling the whole look", many_session_lines, false, "as it stands"},
      {"ASCII text", "Just some notes.\n", true, "as it stands"},
      {"a zip archive", Bytes("PK\x03\x04\x14\0\0\0", 8), false, "zip"},
      {"an empty zip archive", Bytes("PK\x05\x06\0\0", 6), false, "zip"},
      {"UTF-8, its first record framed", utf8, false, "UTF-8, read as CP866"},
      {"UTF-8 cut inside a character", utf8.substr(0, utf8.find("■") + 1), false, "undecided"},
      // A copy that the program went on writing in CP866: the first record framed tells.
      {"UTF-8, then records of the log's own", utf8 + log, true, "UTF-8, read as CP866"},
      {"the log, then a UTF-8 copy's records", log + utf8, true, "as it stands"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, false, "UTF-8 marked, read as CP866"},
      {"UTF-8 session lines", kSessionLines, true, "UTF-8, read as CP866"},
      {"UTF-8 text that is no log", "Заметки\n" + kSessionLines, true, "as it stands"},
      {"UTF-16LE with a mark", Utf16(kLog, true, true), false, "UTF-16LE marked, read as CP866"},
      {"UTF-16BE with a mark", Utf16(kLog, false, true), false, "UTF-16BE marked, read as CP866"},
      {"UTF-16LE without a mark", Utf16(kLog, true, false), false, "UTF-16LE, read as CP866"},
      {"UTF-16BE without a mark", Utf16(kLog, false, false), false, "UTF-16BE, read as CP866"},
      {"UTF-16 session lines, the input going on", Utf16(kSessionLines, true, true), false,
       "undecided"},
      {"UTF-16 session lines to the end", Utf16(kSessionLines, true, true), true,
       "UTF-16LE marked, read as CP866"},
      {"the log read as Windows-1251, saved as UTF-8", mojibake, false,
       "UTF-8, read as Windows-1251"},
      {"Windows-1251, the input going on", Windows1251(kLog), false, "undecided"},
      {"Windows-1251", Windows1251(kLog), true, "Windows-1251"},
      {"Windows-1251 session lines", Windows1251(kSessionLines), true, "Windows-1251"},
      {"Windows-1251 text that is no log", Windows1251("Заметки\n" + kSessionLines), true,
       "as it stands"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The Windows-1251 copy has '?' where its separators stood, so no record can be framed in it
    // and it is told only at the input's end.
    EXPECT_EQ(KindName(RecognizeTextKind(Span(c.start), c.ended)), c.kind);
  }
}

class NoteList final : public Reporter {
 public:
  // The view is copied into a string of the list's own, so a note can be checked after the call
  // that gave it.
  void Note(std::string_view message) override { notes.emplace_back(message); }
  std::vector<std::string> notes;
};

TEST(MaybeRecode, ReadsAUnicodeCopyBackWithOneNoteAndRefusesWhatCannotBeRead) {
  // What each readable copy must come back to, byte for byte.
  const Bytes log = Cp866(kLog);
  const struct Case {
    const char* label;
    Bytes input;
    std::string note;  // or the refusal's message
    bool refused;
  } cases[] = {
      {"UTF-8", kLog,
       "mail.log: the text is UTF-8, not CP866 (re-saved by an editor?); read it converted back",
       false},
      {"UTF-16LE", Utf16(kLog, true, true),
       "mail.log: the text is UTF-16LE with a byte-order mark, not CP866 (re-saved by an "
       "editor?); read it converted back",
       false},
      {"Windows-1251", Windows1251(kLog),
       "mail.log: the text is Windows-1251, not CP866 (re-saved by an editor?); Windows-1251 has "
       "no character for the record separator, so no record can be read from it: read the "
       "original log",
       true},
      {"zip", Bytes("PK\x03\x04\x14\0\0\0", 8), "mail.log: a zip archive: unpack it first", true},
  };
  for (const Case& c : cases) {
    // With one byte a read, the look at the beginning has to gather its bytes over many reads, and
    // those bytes must still come out first when the text is read.
    for (const std::size_t chunk : {1, 4096}) {
      SCOPED_TRACE(std::string(c.label) + ", chunks of " + std::to_string(chunk));
      NoteList reporter;
      try {
        const auto source =
            MaybeRecode(std::make_unique<MemorySource>(Span(c.input), chunk), "mail.log", reporter);
        EXPECT_FALSE(c.refused);
        EXPECT_EQ(ReadAll(*source), log);
        // Checked after the whole text has been read, so a note repeated during reading would fail
        // here too.
        EXPECT_EQ(reporter.notes, std::vector<std::string>{c.note});
      } catch (const RefusedInput& refusal) {
        // A refusal carries its message in the exception and must leave no note as well, or the
        // user would be told twice.
        EXPECT_TRUE(c.refused);
        EXPECT_EQ(refusal.what(), c.note);
        EXPECT_TRUE(reporter.notes.empty());
      }
    }
  }
}

// Lends its bytes from the first, as a mapped file does, however many have been read.
class FileLikeSource final : public ByteSource {
 public:
  // `reads_` views `bytes_`, so `bytes_` must be declared first: members are initialized in the
  // order of declaration, not in the order written here.
  explicit FileLikeSource(Bytes bytes) : bytes_(std::move(bytes)), reads_(Span(bytes_)) {}
  std::size_t Read(std::span<unsigned char> into) override { return reads_.Read(into); }
  // The mapping covers all the bytes whatever `reads_` has already given, and it borrows them from
  // this source, which must therefore outlive it.
  std::unique_ptr<MappedFile> Map() override { return std::make_unique<LentBytes>(Span(bytes_)); }

 private:
  Bytes bytes_;
  MemorySource reads_;
};

TEST(MaybeRecode, HandsTheLogOnUntouchedItsMappingLentAfterTheDecompressorsLook) {
  const Bytes log = Cp866(kLog);
  NoteList reporter;
  // Both layers may read the first bytes to tell what the input is. The mapping must nevertheless
  // begin at the log's first byte, not after those they looked at.
  auto source = MaybeRecode(MaybeDecompress(std::make_unique<FileLikeSource>(log), "mail.log"),
                            "mail.log", reporter);
  const std::unique_ptr<MappedFile> mapping = source->Map();
  ASSERT_NE(mapping, nullptr);
  EXPECT_EQ(Bytes(reinterpret_cast<const char*>(mapping->Data()), mapping->Size()), log);
  EXPECT_TRUE(reporter.notes.empty());
}

// Gives its bytes a little at a time, and counts how many it has given.
class CountingSource final : public ByteSource {
 public:
  explicit CountingSource(Bytes bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(std::span<unsigned char> into) override {
    // At most 100 bytes a read, so `given` shows closely how far the reader went; once everything
    // is given the count is 0, the end of the input.
    const std::size_t count = std::min({into.size(), std::size_t{100}, bytes_.size() - given});
    std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(given), count, into.begin());
    given += count;
    return count;
  }
  std::size_t given = 0;

 private:
  Bytes bytes_;
};

TEST(MaybeRecode, TellsALogThroughAPipeByItsFirstRecordNotItsWholeLook) {
  for (const Bytes& log : {Cp866(kLog), Bytes(kLog)}) {
    // The input is grown to at least four times the whole look. The copies leave out the opening
    // line, so it stands only at the start, as in a log.
    Bytes input = log;
    while (input.size() < 4 * kTextKindBytes) input += log.substr(log.find("\r\n") + 2);
    auto counting = std::make_unique<CountingSource>(input);
    // Taken before ownership moves into MaybeRecode, as `counting` is empty afterwards. It is
    // valid while `source` keeps the object alive, so `source` has to stay in scope up to the
    // check.
    CountingSource& given = *counting;
    NoteList reporter;
    const auto source = MaybeRecode(std::move(counting), "mail.log", reporter);
    // The first record ends within the first 300 bytes in either encoding, so a few reads of 100
    // are enough to decide. Waiting for the full look would go on reading a pipe whose writer may
    // be slow.
    EXPECT_LT(given.given, 1000u);
  }
}

}  // namespace
}  // namespace kelpalog
