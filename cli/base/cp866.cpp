#include "cli/base/cp866.h"

#include <array>
#include <atomic>
#include <bit>
#include <cstdint>

#include "scan/cpu_features.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define KELPALOG_X86 1
#include <immintrin.h>
#else
#define KELPALOG_X86 0
#endif

namespace kelpalog {
namespace {

#if KELPALOG_X86

// The two-byte UTF-8 forms, looked up by a byte's high half (0x8_, 0x9_, 0xA_ give D0 and the byte
// plus 0x10; 0xE_ gives D1 and the byte minus 0x60) or, for 0xF_, by its low half. A lead of 0
// marks a byte with no two-byte form: ASCII (high half below 8), box drawing, and four signs.
template <class Make>
constexpr std::array<unsigned char, 16> Table(Make make) {
  std::array<unsigned char, 16> table{};
  for (unsigned half = 0; half < 16; ++half) table[half] = make(half);
  return table;
}

constexpr unsigned char LeadOf(char16_t code) {
  return code < 0x800 ? static_cast<unsigned char>(0xC0 | (code >> 6)) : 0;
}
constexpr unsigned char TrailOf(char16_t code) {
  return code < 0x800 ? static_cast<unsigned char>(0x80 | (code & 0x3F)) : 0;
}

// For the high halves 8 to 0xE the two-byte bytes follow a rule, which the checks below pin.
constexpr auto kLeadByHigh = Table([](unsigned high) -> unsigned char {
  return high >= 8 && high < 0xF ? LeadOf(kCp866UpperHalf[(high - 8) * 16]) : 0;
});
constexpr auto kTrailAddByHigh = Table([](unsigned high) -> unsigned char {
  if (high < 8 || high >= 0xF || LeadOf(kCp866UpperHalf[(high - 8) * 16]) == 0) return 0;
  return static_cast<unsigned char>(TrailOf(kCp866UpperHalf[(high - 8) * 16]) - high * 16);
});
constexpr auto kLeadOfF = Table([](unsigned low) { return LeadOf(kCp866UpperHalf[0x70 + low]); });
constexpr auto kTrailOfF = Table([](unsigned low) { return TrailOf(kCp866UpperHalf[0x70 + low]); });

constexpr bool HighHalvesFollowTheRule() {
  for (unsigned byte = 0x80; byte < 0xF0; ++byte) {
    const char16_t code = kCp866UpperHalf[byte - 0x80];
    const unsigned high = byte >> 4;
    if (LeadOf(code) != kLeadByHigh[high]) return false;
    if (LeadOf(code) != 0 &&
        TrailOf(code) != static_cast<unsigned char>(byte + kTrailAddByHigh[high]))
      return false;
  }
  return true;
}
static_assert(HighHalvesFollowTheRule());

// For each set of which of 8 bytes take two UTF-8 bytes: the shuffle that keeps, from the 16
// interleaved (first byte, second byte) pairs, each first byte and the second bytes of those.
struct alignas(16) Compaction {
  unsigned char picks[16];
};
constexpr std::array<Compaction, 256> MakeCompactions() {
  std::array<Compaction, 256> compactions{};
  for (unsigned twos = 0; twos < 256; ++twos) {
    unsigned length = 0;
    for (unsigned byte = 0; byte < 8; ++byte) {
      compactions[twos].picks[length++] = static_cast<unsigned char>(2 * byte);
      if ((twos >> byte & 1) != 0) {
        compactions[twos].picks[length++] = static_cast<unsigned char>(2 * byte + 1);
      }
    }
    for (; length < 16; ++length) compactions[twos].picks[length] = 0x80;  // zero
  }
  return compactions;
}
constexpr std::array<Compaction, 256> kCompactions = MakeCompactions();

// Bits set in each byte value: the processors with SSSE3 do not all have POPCNT.
constexpr std::array<unsigned char, 256> kBitCounts = [] {
  std::array<unsigned char, 256> counts{};
  for (unsigned byte = 0; byte < 256; ++byte) counts[byte] = std::popcount(byte);
  return counts;
}();

__attribute__((target("ssse3"))) inline __m128i Lookup(const std::array<unsigned char, 16>& table,
                                                       __m128i halves) {
  return _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data())), halves);
}

// The number of bits set: by table where the processor may lack POPCNT (some with SSSE3 do).
template <bool popcnt>
inline unsigned Bits(std::uint64_t bits) {
  if constexpr (popcnt) {
    return static_cast<unsigned>(__builtin_popcountll(bits));
  } else {
    unsigned count = 0;
    for (; bits != 0; bits >>= 8) count += kBitCounts[bits & 0xFF];
    return count;
  }
}

// Writes the 8 pairs' kept bytes at `at`; returns the end.
template <bool popcnt>
__attribute__((target("ssse3"))) inline char* PutPairs(char* at, __m128i pairs, unsigned twos) {
  const __m128i picks = _mm_load_si128(reinterpret_cast<const __m128i*>(kCompactions[twos].picks));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_shuffle_epi8(pairs, picks));
  return at + 8 + Bits<popcnt>(twos);
}

// What the vector code makes of 16 bytes: which of them it handles, which take two UTF-8 bytes, and
// each byte's first and second UTF-8 byte (the second meaningless for ASCII).
struct Block {
  unsigned handled;
  unsigned twos;
  __m128i first;
  __m128i second;
};

__attribute__((target("ssse3"))) inline Block Classify(const char* from, Cp866Ascii ascii) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
  const __m128i low_halves = _mm_set1_epi8(0x0F);
  const __m128i high = _mm_and_si128(_mm_srli_epi16(bytes, 4), low_halves);
  const __m128i low = _mm_and_si128(bytes, low_halves);
  const __m128i is_f = _mm_cmpeq_epi8(high, low_halves);
  const __m128i lead = _mm_or_si128(_mm_andnot_si128(is_f, Lookup(kLeadByHigh, high)),
                                    _mm_and_si128(is_f, Lookup(kLeadOfF, low)));
  const __m128i trail =
      _mm_or_si128(_mm_andnot_si128(is_f, _mm_add_epi8(bytes, Lookup(kTrailAddByHigh, high))),
                   _mm_and_si128(is_f, Lookup(kTrailOfF, low)));
  const __m128i zero = _mm_setzero_si128();
  const __m128i is_two = _mm_cmplt_epi8(bytes, zero);  // bytes from 0x80 up
  const auto twos = static_cast<unsigned>(_mm_movemask_epi8(is_two));
  const auto no_lead = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(lead, zero)));
  unsigned unchanged = 0xFFFF;  // the ASCII bytes that pass as they are
  if (ascii == Cp866Ascii::kPlain) {
    // Signed compares: bytes from 0x80 up are negative and fall below 0x20.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
    unchanged = static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
  }
  // ASCII bytes are their own first byte.
  return {(twos & ~no_lead) | (~twos & unchanged & 0xFFFF), twos,
          _mm_or_si128(_mm_and_si128(is_two, lead), _mm_andnot_si128(is_two, bytes)), trail};
}

// Writes a block's UTF-8, up to 32 bytes; returns the end of the whole block's form.
template <bool popcnt>
__attribute__((target("ssse3"))) inline char* PutBlock(char* at, const Block& block) {
  at = PutPairs<popcnt>(at, _mm_unpacklo_epi8(block.first, block.second), block.twos & 0xFF);
  return PutPairs<popcnt>(at, _mm_unpackhi_epi8(block.first, block.second), block.twos >> 8);
}

// The length of the UTF-8 form of the first `taken` bytes of blocks whose two-byte bytes are
// `twos`.
template <bool popcnt>
inline std::size_t FormLength(std::uint64_t twos, std::size_t taken) {
  return taken + Bits<popcnt>(taken < 64 ? twos & ((std::uint64_t{1} << taken) - 1) : twos);
}

struct Step {
  std::size_t taken;  // source bytes converted
  char* end;
};

// Converts up to `blocks` blocks from `from`, all readable, stopping at the first byte the blocks
// leave or after `count` bytes. Written whole, with no branch on where the bytes stop: a name
// within them costs one pass.
template <unsigned blocks, bool popcnt>
__attribute__((target("ssse3"))) inline Step ConvertBlocks(char* at, const char* from,
                                                           std::size_t count, Cp866Ascii ascii) {
  Block block[blocks];
  std::uint64_t handled = 0;
  std::uint64_t twos = 0;
  for (unsigned b = 0; b < blocks; ++b) {
    block[b] = Classify(from + 16 * b, ascii);
    handled |= std::uint64_t{block[b].handled} << (16 * b);
    twos |= std::uint64_t{block[b].twos} << (16 * b);
  }
  std::size_t taken = static_cast<std::size_t>(std::countr_one(handled));  // at most 16 * blocks
  if (taken > count) taken = count;
  char* end = at;
  for (unsigned b = 0; b < blocks; ++b) end = PutBlock<popcnt>(end, block[b]);
  return {taken, taken == 16 * blocks ? end : at + FormLength<popcnt>(twos, taken)};
}

// Two blocks at a time while 32 bytes can be read and more than 16 are wanted, so that most names
// take one step, then one for what is left. (Three at a time measured slower: most names are
// shorter than 32 bytes.)
template <bool popcnt>
__attribute__((target("ssse3"), always_inline)) inline Cp866Blocks ConvertLoop(
    char* at, const char* from, std::size_t count, std::size_t readable, Cp866Ascii ascii) {
  std::size_t read = 0;
  while (read < count) {
    const std::size_t left = readable - read;
    Step step;
    std::size_t whole;  // what the step takes when none of its bytes stops it
    if (left >= 32 && count - read > 16) {
      step = ConvertBlocks<2, popcnt>(at, from + read, count - read, ascii);
      whole = 32;
    } else if (left >= 16) {
      step = ConvertBlocks<1, popcnt>(at, from + read, count - read, ascii);
      whole = 16;
    } else {
      break;
    }
    read += step.taken;
    at = step.end;
    if (step.taken < whole) break;
  }
  return {read, at};
}

__attribute__((target("ssse3"))) Cp866Blocks ConvertSsse3(char* at, const char* from,
                                                          std::size_t count, std::size_t readable,
                                                          Cp866Ascii ascii) noexcept {
  // The mode as a constant in each copy of the loop, so that no block tests it.
  if (ascii == Cp866Ascii::kPlain) {
    return ConvertLoop<false>(at, from, count, readable, Cp866Ascii::kPlain);
  }
  return ConvertLoop<false>(at, from, count, readable, Cp866Ascii::kAll);
}

// The same with three-operand instructions, which save the register copies, and POPCNT, which
// every processor with AVX2 has.
__attribute__((target("avx2,popcnt"))) Cp866Blocks ConvertAvx2(char* at, const char* from,
                                                               std::size_t count,
                                                               std::size_t readable,
                                                               Cp866Ascii ascii) noexcept {
  if (ascii == Cp866Ascii::kPlain) {
    return ConvertLoop<true>(at, from, count, readable, Cp866Ascii::kPlain);
  }
  return ConvertLoop<true>(at, from, count, readable, Cp866Ascii::kAll);
}

const std::array<Cp866Variant, 3>& Variants() noexcept {
  static const std::array<Cp866Variant, 3> variants{{
      {"table", nullptr, true},
      {"ssse3", &ConvertSsse3, kelpa::CpuHasSsse3()},
      {"avx2", &ConvertAvx2, kelpa::CpuHasAvx2()},
  }};
  return variants;
}

Cp866BlockConverter ChooseForThisProcessor() noexcept {
  if (kelpa::CpuHasAvx2()) return &ConvertAvx2;
  return kelpa::CpuHasSsse3() ? &ConvertSsse3 : nullptr;
}

#else

const std::array<Cp866Variant, 1>& Variants() noexcept {
  static constexpr std::array<Cp866Variant, 1> variants{{{"table", nullptr, true}}};
  return variants;
}

Cp866BlockConverter ChooseForThisProcessor() noexcept {
  return nullptr;
}

#endif

// Settled by the first call. A thread that sees `settled` before `chosen` takes the table for
// one name, which gives the same bytes.
constinit std::atomic<Cp866BlockConverter> chosen{nullptr};
constinit std::atomic<bool> settled{false};

}  // namespace

std::span<const Cp866Variant> Cp866Variants() noexcept {
  return Variants();
}

Cp866BlockConverter ChosenCp866Converter() noexcept {
  if (!settled.load(std::memory_order_acquire)) ChooseCp866Converter(ChooseForThisProcessor());
  return chosen.load(std::memory_order_relaxed);
}

void ChooseCp866Converter(Cp866BlockConverter convert) noexcept {
  chosen.store(convert, std::memory_order_relaxed);
  settled.store(true, std::memory_order_release);
}

void AppendCp866AsUtf8(std::string& out, std::string_view cp866) {
  // Converted through a small buffer: at most three UTF-8 bytes for each CP866 byte, and the 64
  // bytes that blocks may write past their output.
  constexpr std::size_t kChunk = 128;
  char buffer[3 * kChunk + 64];
  const Cp866BlockConverter convert = ChosenCp866Converter();
  while (!cp866.empty()) {
    const std::string_view chunk = cp866.substr(0, kChunk);
    cp866.remove_prefix(chunk.size());
    char* at = buffer;
    for (std::size_t done = 0; done < chunk.size();) {
      const std::size_t left = chunk.size() - done;
      if (convert == nullptr) {
        at = PutCp866AsUtf8(at, static_cast<unsigned char>(chunk[done++]));
        continue;
      }
      const Cp866Blocks blocks =
          convert(at, chunk.data() + done, left, left + cp866.size(), Cp866Ascii::kAll);
      at = blocks.end;
      done += blocks.read;
      if (done < chunk.size()) at = PutCp866AsUtf8(at, static_cast<unsigned char>(chunk[done++]));
    }
    out.append(buffer, at);
  }
}

}  // namespace kelpalog
