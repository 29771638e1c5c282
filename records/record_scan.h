#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scan/digit_word.h"
#include "scan/near_scan.h"
#include "scan/scan.h"
#include "scan/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpa {

// The reads that GetItem makes of one record, in two kinds that give the same results.
//
// CheckedScan makes no assumption: every search and skip watches for the terminator.
//
// TextAheadScan first makes sure that the 192 bytes from the call's position hold no terminator;
// a record and what follows it up to the next one nearly always fit in them, and when a record
// starts farther on, the window moves to it. Inside the window the searches compare for their byte
// alone, a fixed skip is an addition and a number is read with plain 8-byte loads: about a third
// of the work of a record. Whatever reaches past it goes through CheckedScan.

struct CheckedScan {
  template <unsigned reach>
  TextPos Find(TextPos pos, unsigned char wanted) const noexcept {
    return FindNear<reach>(pos, wanted);
  }

  TextPos Skip(TextPos pos, unsigned count) const noexcept { return SkipWithinNear(pos, count); }
  std::int32_t Number(TextPos pos) const noexcept { return ReadNumber(pos); }
  std::int32_t Clock(TextPos pos) const noexcept { return ReadClock(pos); }
  bool StampLine(TextPos pos) const noexcept { return IsStampLine(pos); }
  TextPos LastLineBreak(TextPos from, TextPos to) const noexcept {
    return FindLastLineBreakNear(from, to);
  }
};

#if defined(__SSE2__)

class TextAheadScan {
 public:
  static constexpr unsigned kAhead = 192;

  // Whether the kAhead bytes from pos are all text: then the scan may be used.
  static bool Covers(TextPos pos) noexcept {
    using near_scan::kPageBytes;
    const std::uintptr_t address = near_scan::AddressOf(pos);
    if (near_scan::InOnePage(address, kAhead)) return !HasNul(address);
    // The bytes run into the next page. When none from pos to the end of pos's page is NUL, the
    // text goes on into the next page, so that page is readable and its bytes can be tested too.
    // The test of the next page may see a NUL past the kAhead bytes and say no needlessly; that
    // only happens close to the text's end.
    const std::uintptr_t page_end = (address & ~(kPageBytes - 1)) + kPageBytes;
    return !HasNulFrom(page_end - kAhead, address) && !HasNul(page_end);
  }

  explicit TextAheadScan(TextPos pos) noexcept : limit_(pos + kAhead) {}

  template <unsigned reach>
  TextPos Find(TextPos pos, unsigned char wanted) const noexcept {
    if (!Fits(pos, reach)) return FindNear<reach>(pos, wanted);
    return near_scan::FindWithinReach<reach, &Matches16, &Matches64>(pos, wanted);
  }

  // Find's answer when it lies within the `reach` bytes from pos and they are known text; null
  // when it takes more. Such a search costs the same however the walk got there.
  template <unsigned reach>
  TextPos FindClose(TextPos pos, unsigned char wanted) const noexcept {
    if (!Fits(pos, reach)) return nullptr;
    return near_scan::FirstWithinReach<reach, &Matches16, &Matches64>(pos, wanted);
  }

  TextPos Skip(TextPos pos, unsigned count) const noexcept {
    return Fits(pos, count) ? pos + count : SkipWithinNear(pos, count);
  }

  // Most numbers start with a digit and have fewer than eight.
  std::int32_t Number(TextPos pos) const noexcept {
    if (Fits(pos, 8)) {
      const std::uint64_t eight = LoadEight(pos);
      const unsigned digits = LeadingDigits(eight);
      if (digits - 1 < 7) return static_cast<std::int32_t>(ValueOfDigits(eight, digits));
    }
    return ReadNumber(pos);
  }

  // The usual clock H:MM:SS, read at once; any other shape as ReadClock reads it.
  std::int32_t Clock(TextPos pos) const noexcept {
    if (Fits(pos, 8)) {
      const std::uint64_t eight = LoadEight(pos);
      // One digit, a colon, two digits, a colon, two digits, then no digit.
      if (LeadingDigits(eight) == 1 && pos[1] == ':' && LeadingDigits(eight >> 16) == 2 &&
          pos[4] == ':' && LeadingDigits(eight >> 40) == 2) {
        const auto digit = [&](unsigned at) noexcept { return unsigned(pos[at] - '0'); };
        return static_cast<std::int32_t>(digit(0) * 3600 + (digit(2) * 10 + digit(3)) * 60 +
                                         digit(5) * 10 + digit(6));
      }
    }
    return ReadClock(pos);
  }

  // The last line feed in [from, to), or null: FindLastLineBreakNear, where from is the scan's
  // start and the bytes up to `to` are known to be text, so that no terminator can stand there.
  TextPos LastLineBreak(TextPos from, TextPos to) const noexcept {
    TextPos last;
    if (LastLineBreakClose(from, to, last)) return last;
    // Within the window, the 128 bytes before `to` hold none: the search goes on before them.
    return to > limit_ ? FindLastLineBreakNear(from, to) : FindLastLineBreakNear(from, to - 128);
  }

  // LastLineBreak's answer into `last` when the 128 bytes before `to` give it; false when it
  // takes more.
  bool LastLineBreakClose(TextPos from, TextPos to, TextPos& last) const noexcept {
    if (to > limit_) return false;
    const auto length = static_cast<std::size_t>(to - from);  // the window may have moved on
    // 128 bytes from `from`, or the 128 before `to` when the range is longer: all known text. The
    // distance from a record's line start varies from record to record, so the bytes that count
    // and the block that holds the hit are chosen without branches.
    const TextPos window = length <= 128 ? from : to - 128;
    const std::size_t counted = length <= 128 ? length : 128;  // the bytes before `to`
    const std::size_t counted_high = (counted - 64) & -std::size_t{counted > 64};  // [0, 64]
    const std::uint64_t low = Matches64(near_scan::AddressOf(window), kLineFeed) & LowBits(counted);
    const std::uint64_t high =
        Matches64(near_scan::AddressOf(window) + 64, kLineFeed) & LowBits(counted_high);
    const std::size_t in_high = std::size_t{0} - (high != 0);  // all ones or none
    const std::size_t offset = ((64 + 63 - std::size_t(__builtin_clzll(high | 1))) & in_high) |
                               ((63 - std::size_t(__builtin_clzll(low | 1))) & ~in_high);
    if ((high | low) != 0) {
      last = window + offset;
      return true;
    }
    last = nullptr;
    return length <= 128;
  }

  // IsStampLine: where the 18 bytes are known to be text only the shape is left to test.
  bool StampLine(TextPos pos) const noexcept {
    if (!Fits(pos, 18)) return IsStampLine(pos);
    return IsDigit(pos[0]) && pos[2] == '/' && pos[5] == ' ' && pos[8] == ':' && pos[11] == ':';
  }

 private:
  // Whether the `count` bytes from pos (count at most kAhead) are known text: inside the window,
  // or inside a new one from pos. A record that starts far from the call's position (past lines
  // with no record) moves the window to where its searches are, once, so that its reads stay on
  // the fast path. Every position given here lies at or before the terminator, so when pos is
  // text the bytes from the call's position to it are text too, and the window only grows.
  bool Fits(TextPos pos, unsigned count) const noexcept {
    if (limit_ - pos >= std::ptrdiff_t(count)) return true;
    if (!Covers(pos)) return false;
    limit_ = pos + kAhead;
    return true;
  }

  // The lowest `count` bits set, all of them from 64 on, with no branch.
  static std::uint64_t LowBits(std::size_t count) noexcept {
    return ((std::uint64_t{1} << (count & 63)) - 1) | (std::uint64_t{0} - (count >= 64));
  }

  static std::uint64_t LoadEight(TextPos pos) noexcept {
    std::uint64_t eight;
    std::memcpy(&eight, pos, sizeof eight);  // little-endian: pos[0] is the lowest byte
    return eight;
  }

  // Bit i set when byte i from address is `wanted`: inside the known text, the terminator cannot
  // stand there.
  static std::uint64_t Matches16(std::uintptr_t address, unsigned char wanted) noexcept {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(address));
    return unsigned(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(wanted)))));
  }

  static std::uint64_t Matches64(std::uintptr_t address, unsigned char wanted) noexcept {
    const __m128i wanted_bytes = _mm_set1_epi8(static_cast<char>(wanted));
    std::uint64_t hits = 0;
    for (int quarter = 0; quarter < 4; ++quarter) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(address) + quarter);
      hits |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, wanted_bytes))))
              << (16 * quarter);
    }
    return hits;
  }

  // The bytes lie in one readable page but may run past the terminator.
  KELPA_READS_AROUND_TEXT static bool HasNul(std::uintptr_t address) noexcept {
    const auto* blocks = reinterpret_cast<const __m128i*>(address);
    __m128i lowest = _mm_loadu_si128(blocks);
    for (unsigned block = 1; block < kAhead / 16; ++block) {
      lowest = _mm_min_epu8(lowest, _mm_loadu_si128(blocks + block));
    }
    return _mm_movemask_epi8(_mm_cmpeq_epi8(lowest, _mm_setzero_si128())) != 0;
  }

  // Whether a byte from `from` on of the kAhead from address, all in one readable page, is NUL.
  KELPA_READS_AROUND_TEXT static bool HasNulFrom(std::uintptr_t address,
                                                 std::uintptr_t from) noexcept {
    const auto* blocks = reinterpret_cast<const __m128i*>(address);
    std::uint64_t nuls[kAhead / 64] = {};
    for (unsigned block = 0; block < kAhead / 16; ++block) {
      const __m128i bytes = _mm_loadu_si128(blocks + block);
      nuls[block / 4] |=
          std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()))))
          << (16 * (block % 4));
    }
    const std::uintptr_t skipped = from - address;  // below kAhead
    for (unsigned word = 0; word < kAhead / 64; ++word) {
      const std::uintptr_t word_start = 64 * word;
      const std::uint64_t counted = skipped <= word_start ? ~std::uint64_t{0}
                                    : skipped >= word_start + 64
                                        ? 0
                                        : ~std::uint64_t{0} << (skipped - word_start);
      if ((nuls[word] & counted) != 0) return true;
    }
    return false;
  }

  mutable TextPos limit_;  // the bytes before it, from the call's position, are text
};

#endif

}  // namespace kelpa
