#pragma once

#include <cstddef>
#include <cstdint>

#include "scan/find_byte.h"
#include "scan/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpa {

// Searches for what a record holds close by. Most of a record's searches end within a few dozen
// bytes, at a distance no branch predictor can guess: a loop over blocks would mispredict its exit
// on nearly every search. These look at the next 64 or 128 bytes at once and pick the answer
// without a branch on where it lies; only a search that goes farther loops, in FindByteOrEnd.
// Every result is that of the byte loop, terminator included.

#if defined(__SSE2__)

namespace near_scan {

constexpr std::uintptr_t kPageBytes = 4096;  // the smallest page of every x86 system

// Whether the `count` bytes from address lie in one page: then all of them are readable as soon
// as one is text.
constexpr bool InOnePage(std::uintptr_t address, std::uintptr_t count) noexcept {
  return (address & (kPageBytes - 1)) <= kPageBytes - count;
}

// Bit i set when byte i of the 64 from address is `wanted` or NUL. The bytes may lie past the
// terminator or before the text, in the same readable page; the callers mask those off or stop
// before them.
KELPA_READS_AROUND_TEXT inline std::uint64_t Matches64(std::uintptr_t address,
                                                       unsigned char wanted) noexcept {
  const __m128i wanted_bytes = _mm_set1_epi8(static_cast<char>(wanted));
  const __m128i nul = _mm_setzero_si128();
  std::uint64_t hits = 0;
  for (int quarter = 0; quarter < 4; ++quarter) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(address) + quarter);
    const __m128i matches =
        _mm_or_si128(_mm_cmpeq_epi8(bytes, wanted_bytes), _mm_cmpeq_epi8(bytes, nul));
    hits |= std::uint64_t(unsigned(_mm_movemask_epi8(matches))) << (16 * quarter);
  }
  return hits;
}

// Bit i set when byte i of the 16 from address is `wanted` or NUL; the same terms as Matches64.
KELPA_READS_AROUND_TEXT inline std::uint64_t Matches16(std::uintptr_t address,
                                                       unsigned char wanted) noexcept {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(address));
  const __m128i matches =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(wanted))),
                   _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
  return unsigned(_mm_movemask_epi8(matches));
}

// Bit i set when byte i of the 32 from address is NUL; the same terms as Matches64.
KELPA_READS_AROUND_TEXT inline std::uint64_t Nuls32(std::uintptr_t address) noexcept {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(address));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(address) + 1);
  const __m128i nul = _mm_setzero_si128();
  return std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(low, nul)))) |
         std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(high, nul)))) << 16;
}

inline std::uintptr_t AddressOf(TextPos pos) noexcept {
  return reinterpret_cast<std::uintptr_t>(pos);
}

// The first byte within `reach` bytes of pos (16, 64 or 128, all readable) that `matches16` or
// `matches64` marks, taking 16 or 64 bytes from an address, or null when none does.
// FindWithinReach goes on with FindByteOrEnd from past them then, which the matchers' marking the
// terminator too makes right.
template <unsigned reach, auto matches16, auto matches64>
inline TextPos FirstWithinReach(TextPos pos, unsigned char wanted) noexcept {
  static_assert(reach == 16 || reach == 64 || reach == 128);
  const std::uintptr_t address = AddressOf(pos);
  std::uint64_t hits;
  unsigned skipped = 0;
  if constexpr (reach == 16) {
    hits = matches16(address, wanted);
  } else if constexpr (reach == 64) {
    hits = matches64(address, wanted);
  } else {
    const std::uint64_t low = matches64(address, wanted);
    const std::uint64_t high = matches64(address + 64, wanted);
    hits = low != 0 ? low : high;
    skipped = low != 0 ? 0 : 64;
  }
  if (hits == 0) return nullptr;
  return pos + skipped + __builtin_ctzll(hits);
}

template <unsigned reach, auto matches16, auto matches64>
inline TextPos FindWithinReach(TextPos pos, unsigned char wanted) noexcept {
  const TextPos found = FirstWithinReach<reach, matches16, matches64>(pos, wanted);
  // `reach` bytes of text without it: the search goes on past them.
  return found != nullptr ? found : FindByteOrEnd(pos + reach, wanted);
}

}  // namespace near_scan

// FindByteOrEnd(pos, wanted), quickest when the byte lies within `reach` bytes: 16, 64 or 128.
// A search that usually ends farther than half the reach should have the next larger one.
template <unsigned reach>
inline TextPos FindNear(TextPos pos, unsigned char wanted) noexcept {
  using namespace near_scan;
  if (!InOnePage(AddressOf(pos), reach)) return FindByteOrEnd(pos, wanted);
  return FindWithinReach<reach, &Matches16, &Matches64>(pos, wanted);
}

// The last line feed or NUL in [from, to), or null when there is none; every byte of [from, to)
// is text. Quickest when one lies within 128 bytes before `to`.
inline TextPos FindLastLineBreakNear(TextPos from, TextPos to) noexcept {
  using namespace near_scan;
  const auto length = static_cast<std::size_t>(to - from);
  if (length == 0) return nullptr;
  const std::uintptr_t start = AddressOf(to) - 128;  // bytes [start, to) are looked at
  if (AddressOf(to) < 128 || !InOnePage(start, 128)) {
    const TextPos line_start = FindLineStart(from, to);
    return line_start == from ? nullptr : line_start - 1;
  }
  std::uint64_t high = Matches64(start + 64, kLineFeed);
  std::uint64_t low = Matches64(start, kLineFeed);
  // Bytes before `from` are not the text's to look at.
  if (length < 128) {
    low &= length <= 64 ? 0 : ~std::uint64_t{0} << (128 - length);
    if (length < 64) high &= ~std::uint64_t{0} << (64 - length);
  }
  const bool in_high = high != 0;
  const std::uint64_t hits = in_high ? high : low;
  if (hits != 0) {
    return reinterpret_cast<TextPos>(start + (in_high ? 64 : 0) + (63 - __builtin_clzll(hits)));
  }
  if (length <= 128) return nullptr;
  const TextPos line_start = FindLineStart(from, to - 128);
  return line_start == from ? nullptr : line_start - 1;
}

// SkipWithin(pos, count) for count up to 32.
inline TextPos SkipWithinNear(TextPos pos, unsigned count) noexcept {
  using namespace near_scan;
  const std::uintptr_t address = AddressOf(pos);
  if (!InOnePage(address, 32)) return SkipWithin(pos, count);
  const auto to_nul = unsigned(__builtin_ctzll(Nuls32(address) | std::uint64_t{1} << 32));
  return pos + (to_nul < count ? to_nul : count);
}

#else

template <unsigned reach>
inline TextPos FindNear(TextPos pos, unsigned char wanted) noexcept {
  return FindByteOrEnd(pos, wanted);
}

inline TextPos FindLastLineBreakNear(TextPos from, TextPos to) noexcept {
  const TextPos line_start = FindLineStart(from, to);
  return line_start == from ? nullptr : line_start - 1;
}

inline TextPos SkipWithinNear(TextPos pos, unsigned count) noexcept {
  return SkipWithin(pos, count);
}

#endif

}  // namespace kelpa
