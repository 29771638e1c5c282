// The wide scans against their byte-by-byte definitions: every start alignment, every length up
// to 100, the sought byte and the terminator at every offset, with wanted bytes and NULs just
// outside the text to catch a mask that lets them in, and texts against an unreadable page.
#include "scan/find_byte.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>

#include "guarded_text.h"
#include "scan/scan.h"

namespace kelpa {
namespace {

using testing::GuardedText;

constexpr std::size_t kMaxLength = 100;
constexpr std::size_t kAlignments = 64;
constexpr unsigned char kFiller = 'a';
constexpr unsigned char kWantedBytes[] = {0xFE, '\n', 'C', '/', 0x80, 0xFF, 0x01};

TextPos FindBytewise(TextPos pos, unsigned char wanted) {
  while (*pos != wanted && *pos != kTerminator) ++pos;
  return pos;
}

// A buffer aligned to 64 bytes with room for a text at any alignment and bytes on either side.
struct alignas(64) Arena {
  std::array<unsigned char, 64 + kAlignments + kMaxLength + 64> bytes;
  unsigned char* text(std::size_t alignment) { return bytes.data() + 64 + alignment; }
};

// Every variant finds what the byte loop finds: the first wanted byte at or after pos, or the
// terminator. Bytes before pos and past the terminator hold the wanted byte and NULs.
TEST(FindByteOrEnd, EveryVariantMatchesTheByteLoop) {
  for (const FindByteVariant& variant : FindByteVariants()) {
    if (!variant.usable) continue;
    SCOPED_TRACE(variant.name);
    for (unsigned char wanted : kWantedBytes) {
      Arena arena;
      std::size_t mismatches = 0;
      for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
        unsigned char* const text = arena.text(alignment);
        for (std::size_t length = 0; length <= kMaxLength; ++length) {
          for (std::size_t i = 0; i < arena.bytes.size(); ++i) {
            arena.bytes[i] = i % 2 == 0 ? wanted : kTerminator;
          }
          for (std::size_t i = 0; i < length; ++i) text[i] = kFiller;
          text[length] = kTerminator;
          for (std::size_t at = 0; at <= length; ++at) {  // at == length: no wanted byte
            const unsigned char kept = text[at];
            text[at] = at < length ? wanted : kTerminator;
            for (std::size_t start : {std::size_t{0}, at / 2, at}) {
              const TextPos found = variant.find(text + start, wanted);
              if (found != FindBytewise(text + start, wanted) && mismatches++ == 0) {
                ADD_FAILURE() << "wanted " << int(wanted) << " alignment " << alignment
                              << " length " << length << " at " << at << " start " << start;
              }
            }
            text[at] = kept;
          }
        }
      }
      EXPECT_EQ(mismatches, 0u) << "wanted " << int(wanted);
    }
  }
}

// A text that ends on the last byte of a readable page: no variant may read on into the next.
TEST(FindByteOrEnd, StopsAtATerminatorBeforeAnUnreadablePage) {
  for (const FindByteVariant& variant : FindByteVariants()) {
    if (!variant.usable) continue;
    SCOPED_TRACE(variant.name);
    for (std::size_t length = 0; length <= kMaxLength; ++length) {
      const auto text = GuardedText::EndingAtGuard(std::string(length, 'x'));
      for (std::size_t start = 0; start <= length; ++start) {
        ASSERT_EQ(variant.find(text.at(start), 0xFE), text.terminator()) << length << " " << start;
      }
    }
  }
}

TEST(FindByteOrEnd, FindsTheByteAtTheStartOfAReadablePage) {
  for (const FindByteVariant& variant : FindByteVariants()) {
    if (!variant.usable) continue;
    SCOPED_TRACE(variant.name);
    const auto text = GuardedText::StartingAtGuard("/abc");
    EXPECT_EQ(variant.find(text.begin(), '/'), text.begin());
    EXPECT_EQ(variant.find(text.at(1), '/'), text.terminator());
  }
}

// Whether the count bytes from pos on are all text, for each alignment, length, start and count.
TEST(IsTextFor, TellsWhetherTheTextGoesOnForCountBytes) {
  Arena arena;
  std::size_t mismatches = 0;
  for (std::size_t alignment = 0; alignment < kAlignments; ++alignment) {
    unsigned char* const text = arena.text(alignment);
    for (std::size_t length = 0; length <= kMaxLength; ++length) {
      for (std::size_t i = 0; i < arena.bytes.size(); ++i) arena.bytes[i] = i % 3 ? 0 : 'y';
      for (std::size_t i = 0; i < length; ++i) text[i] = kFiller;
      text[length] = kTerminator;
      for (std::size_t start = 0; start <= length; ++start) {
        for (std::size_t count = 0; count <= 40; ++count) {
          if (IsTextFor(text + start, count) != (start + count <= length) && mismatches++ == 0) {
            ADD_FAILURE() << "alignment " << alignment << " length " << length << " start " << start
                          << " count " << count;
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(IsTextFor, StopsAtATerminatorBeforeAnUnreadablePage) {
  for (std::size_t length = 0; length <= 40; ++length) {
    const auto text = GuardedText::EndingAtGuard(std::string(length, 'x'));
    for (std::size_t start = 0; start <= length; ++start) {
      for (std::size_t count = 0; count <= 40; ++count) {
        ASSERT_EQ(IsTextFor(text.at(start), count), start + count <= length)
            << length << " " << start << " " << count;
      }
    }
  }
}

TextPos FindLineStartBytewise(TextPos text_start, TextPos pos) {
  while (pos != text_start && pos[-1] != kLineFeed && pos[-1] != kTerminator) --pos;
  return pos;
}

// The byte after the last line feed or NUL before pos, never before text_start, for a line feed
// or a NUL at each offset and every pair of text start and position.
TEST(FindLineStart, MatchesTheBackwardByteLoop) {
  constexpr std::size_t kLength = 48;
  Arena arena;
  std::size_t mismatches = 0;
  for (unsigned char mark : {kLineFeed, kTerminator}) {
    for (std::size_t alignment = 0; alignment < 32; ++alignment) {
      unsigned char* const text = arena.text(alignment);
      for (std::size_t at = 0; at <= kLength; ++at) {  // at == kLength: no mark in the text
        for (std::size_t i = 0; i < arena.bytes.size(); ++i) {
          arena.bytes[i] = i % 2 ? kLineFeed : kTerminator;
        }
        for (std::size_t i = 0; i < kLength; ++i) text[i] = kFiller;
        if (at < kLength) text[at] = mark;
        for (std::size_t first = 0; first <= kLength; ++first) {
          for (std::size_t pos = first; pos <= kLength; ++pos) {
            const TextPos found = FindLineStart(text + first, text + pos);
            if (found != FindLineStartBytewise(text + first, text + pos) && mismatches++ == 0) {
              ADD_FAILURE() << "mark " << int(mark) << " alignment " << alignment << " at " << at
                            << " text start " << first << " pos " << pos;
            }
          }
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(FindLineStart, ReadsNothingBeforeATextAtThePageStart) {
  for (std::size_t length = 0; length <= kMaxLength; ++length) {
    const auto text = GuardedText::StartingAtGuard(std::string(length, 'x'));
    for (std::size_t pos = 0; pos <= length; ++pos) {
      ASSERT_EQ(FindLineStart(text.begin(), text.at(pos)), text.begin()) << length << " " << pos;
    }
  }
}

// IsStampLine tests the shape before it counts the 18 bytes: every cut of a stamp line that ends
// on the last readable byte gives false without reading on.
TEST(IsStampLine, ReadsNoBytePastTheEndOfAShortText) {
  const std::string line = "05/03 10:20:30 abc";
  for (std::size_t length = 0; length <= line.size(); ++length) {
    const auto text = GuardedText::EndingAtGuard(line.substr(0, length));
    EXPECT_EQ(IsStampLine(text.begin()), length == line.size()) << length;
  }
}

}  // namespace
}  // namespace kelpa
