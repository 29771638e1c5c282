#include "scan/find_byte.h"

#include <array>
#include <atomic>
#include <cstdint>

#include "scan/cpu_features.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KELPA_X86 1
#include <immintrin.h>
#else
#define KELPA_X86 0
#endif

namespace kelpa {
namespace {

using FindFunction = TextPos (*)(TextPos pos, unsigned char wanted) noexcept;

TextPos FindByteOrEndBytewise(TextPos pos, unsigned char wanted) noexcept {
  while (*pos != wanted && *pos != kTerminator) ++pos;
  return pos;
}

#if KELPA_X86

// The wide scans load whole aligned blocks. An aligned block never crosses a page, so when one of
// its bytes is text the whole block is readable: the bytes that it holds before pos or past the
// terminator are read but masked off, and a scan stops at the block that holds the terminator.
// The sanitizers are told not to watch these loads.
#define KELPA_WIDE_SCAN(isa) __attribute__((target(isa))) KELPA_READS_AROUND_TEXT

std::uintptr_t AddressOf(TextPos pos) noexcept {
  return reinterpret_cast<std::uintptr_t>(pos);
}
TextPos PosAt(std::uintptr_t address) noexcept {
  return reinterpret_cast<TextPos>(address);
}

// One bit for each byte of the 16-byte block at `block` that is `wanted` or NUL.
KELPA_WIDE_SCAN("sse2")
inline unsigned HitsSse2(std::uintptr_t block, __m128i wanted) noexcept {
  const __m128i bytes = _mm_load_si128(reinterpret_cast<const __m128i*>(block));
  const __m128i hits =
      _mm_or_si128(_mm_cmpeq_epi8(bytes, wanted), _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}

KELPA_WIDE_SCAN("sse2")
TextPos FindByteOrEndSse2(TextPos pos, unsigned char wanted) noexcept {
  constexpr std::uintptr_t kBlock = 16;
  const __m128i wanted_bytes = _mm_set1_epi8(static_cast<char>(wanted));
  std::uintptr_t block = AddressOf(pos) & ~(kBlock - 1);
  unsigned hits = HitsSse2(block, wanted_bytes) & (~0u << (AddressOf(pos) - block));
  while (hits == 0) {
    block += kBlock;
    hits = HitsSse2(block, wanted_bytes);
  }
  return PosAt(block + static_cast<unsigned>(__builtin_ctz(hits)));
}

KELPA_WIDE_SCAN("avx2")
inline std::uint32_t HitsAvx2(std::uintptr_t block, __m256i wanted) noexcept {
  const __m256i bytes = _mm256_load_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i hits = _mm256_or_si256(_mm256_cmpeq_epi8(bytes, wanted),
                                       _mm256_cmpeq_epi8(bytes, _mm256_setzero_si256()));
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

KELPA_WIDE_SCAN("avx2")
TextPos FindByteOrEndAvx2(TextPos pos, unsigned char wanted) noexcept {
  constexpr std::uintptr_t kBlock = 32;
  const __m256i wanted_bytes = _mm256_set1_epi8(static_cast<char>(wanted));
  std::uintptr_t block = AddressOf(pos) & ~(kBlock - 1);
  std::uint32_t hits = HitsAvx2(block, wanted_bytes) & (~0u << (AddressOf(pos) - block));
  while (hits == 0) {
    block += kBlock;
    hits = HitsAvx2(block, wanted_bytes);
  }
  return PosAt(block + static_cast<unsigned>(__builtin_ctz(hits)));
}

KELPA_WIDE_SCAN("sse2")
bool IsTextForSse2(TextPos pos, std::size_t count) noexcept {
  constexpr std::uintptr_t kBlock = 16;
  const std::uintptr_t end = AddressOf(pos) + count;  // one past the last byte to check
  std::uintptr_t block = AddressOf(pos) & ~(kBlock - 1);
  unsigned nuls = HitsSse2(block, _mm_setzero_si128()) & (~0u << (AddressOf(pos) - block));
  for (;;) {
    if (end - block < kBlock) nuls &= (1u << (end - block)) - 1;
    if (nuls != 0) return false;
    block += kBlock;
    if (block >= end) return true;
    nuls = HitsSse2(block, _mm_setzero_si128());  // the block before held text to its end
  }
}

KELPA_WIDE_SCAN("sse2")
TextPos FindLineStartSse2(TextPos text_start, TextPos pos) noexcept {
  constexpr std::uintptr_t kBlock = 16;
  const std::uintptr_t start = AddressOf(text_start);
  const std::uintptr_t end = AddressOf(pos);  // bytes [start, end) are looked at, last first
  if (start == end) return pos;
  const __m128i line_feeds = _mm_set1_epi8(static_cast<char>(kLineFeed));
  std::uintptr_t block = (end - 1) & ~(kBlock - 1);
  unsigned hits = HitsSse2(block, line_feeds);
  if (end - block < kBlock) hits &= (1u << (end - block)) - 1;
  for (;;) {
    if (block < start) hits &= ~0u << (start - block);
    if (hits != 0) return PosAt(block + kBlock - static_cast<unsigned>(__builtin_clz(hits << 16)));
    if (block <= start) return text_start;
    block -= kBlock;  // still holds text: it ends at or after start
    hits = HitsSse2(block, line_feeds);
  }
}

// SSE2 is on every processor the plug-in runs on; AVX2 only on some, and the OS must keep its
// registers, which the check covers.
const std::array<FindByteVariant, 3>& Variants() noexcept {
  static const std::array<FindByteVariant, 3> variants{{
      {"bytewise", &FindByteOrEndBytewise, true},
      {"sse2", &FindByteOrEndSse2, true},
      {"avx2", &FindByteOrEndAvx2, CpuHasAvx2()},
  }};
  return variants;
}

FindFunction ChooseFind() noexcept {
  return CpuHasAvx2() ? &FindByteOrEndAvx2 : &FindByteOrEndSse2;
}

#else

const std::array<FindByteVariant, 1>& Variants() noexcept {
  static constexpr std::array<FindByteVariant, 1> variants{{
      {"bytewise", &FindByteOrEndBytewise, true},
  }};
  return variants;
}

FindFunction ChooseFind() noexcept {
  return &FindByteOrEndBytewise;
}

#endif

TextPos FindByteOrEndFirstCall(TextPos pos, unsigned char wanted) noexcept;

// The variant for this processor, settled by the first call. Threads that race on it store the
// same value, so relaxed order is enough; nothing here runs before the first call.
constinit std::atomic<FindFunction> chosen_find{&FindByteOrEndFirstCall};

TextPos FindByteOrEndFirstCall(TextPos pos, unsigned char wanted) noexcept {
  const FindFunction find = ChooseFind();
  chosen_find.store(find, std::memory_order_relaxed);
  return find(pos, wanted);
}

}  // namespace

TextPos FindByteOrEnd(TextPos pos, unsigned char wanted) noexcept {
  return chosen_find.load(std::memory_order_relaxed)(pos, wanted);
}

bool IsTextFor(TextPos pos, std::size_t count) noexcept {
#if KELPA_X86
  return IsTextForSse2(pos, count);
#else
  return static_cast<std::size_t>(SkipWithin(pos, count) - pos) == count;
#endif
}

TextPos FindLineStart(TextPos text_start, TextPos pos) noexcept {
#if KELPA_X86
  return FindLineStartSse2(text_start, pos);
#else
  while (pos != text_start && pos[-1] != kLineFeed && pos[-1] != kTerminator) --pos;
  return pos;
#endif
}

std::span<const FindByteVariant> FindByteVariants() noexcept {
  return Variants();
}

}  // namespace kelpa
