#include "cli/input/code_pages.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "cli/base/cp866.h"

namespace kelpalog {
namespace {

// The code points of the Windows-1251 bytes 0x80 to 0xFF. 0x98 has no character; Windows reads
// it as U+0098, so a CP866 'Ш' read as Windows-1251 comes back from that.
constexpr std::array<char16_t, 128> kWindows1251UpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80 Ђ Ѓ ‚ ѓ „ … † ‡
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88 € ‰ Љ ‹ Њ Ќ Ћ Џ
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90 ђ ‘ ’ “ ” • – —
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98 (none) ™ љ › њ ќ ћ џ
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0 nbsp Ў ў Ј ¤ Ґ ¦ §
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8 Ё © Є « ¬ shy ® Ї
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0 ° ± І і ґ µ ¶ ·
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8 ё № є » ј Ѕ ѕ ї
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // C0 А Б В Г Д Е Ж З
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // C8 И Й К Л М Н О П
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // D0 Р С Т У Ф Х Ц Ч
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // D8 Ш Щ Ъ Ы Ь Э Ю Я
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // E0 а б в г д е ж з
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // E8 и й к л м н о п
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // F0 р с т у ф х ц ч
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // F8 ш щ ъ ы ь э ю я
};

struct CodeAndByte {
  char16_t code;
  unsigned char byte;
};
using ReverseTable = std::array<CodeAndByte, 128>;

// An upper half's code points in order, each with its byte, for a binary search.
constexpr ReverseTable Reversed(const std::array<char16_t, 128>& upper_half) {
  ReverseTable table{};
  for (std::size_t i = 0; i < table.size(); ++i) {
    table[i] = {upper_half[i], static_cast<unsigned char>(0x80 + i)};
  }
  std::sort(table.begin(), table.end(),
            [](CodeAndByte a, CodeAndByte b) { return a.code < b.code; });
  return table;
}

constexpr ReverseTable kCp866Reverse = Reversed(kCp866UpperHalf);
constexpr ReverseTable kWindows1251Reverse = Reversed(kWindows1251UpperHalf);

// The bytes of the code points below U+0800 (the letters, and what UTF-8 writes in two bytes),
// looked up directly; 0 where the code page has none (U+0000 is ASCII, never looked up here).
constexpr char32_t kDirectEnd = 0x800;
using DirectTable = std::array<unsigned char, kDirectEnd>;
constexpr DirectTable Direct(const std::array<char16_t, 128>& upper_half) {
  DirectTable table{};
  for (std::size_t i = 0; i < upper_half.size(); ++i) {
    if (upper_half[i] < kDirectEnd) table[upper_half[i]] = static_cast<unsigned char>(0x80 + i);
  }
  return table;
}
constexpr DirectTable kCp866Direct = Direct(kCp866UpperHalf);
constexpr DirectTable kWindows1251Direct = Direct(kWindows1251UpperHalf);

}  // namespace

const char* CodePageName(CodePage page) noexcept {
  return page == CodePage::kCp866 ? "CP866" : "Windows-1251";
}

std::optional<unsigned char> ByteFor(CodePage page, char32_t code) noexcept {
  if (code < 0x80) return static_cast<unsigned char>(code);  // both are ASCII below 0x80
  if (code < kDirectEnd) {
    const unsigned char byte = (page == CodePage::kCp866 ? kCp866Direct : kWindows1251Direct)[code];
    if (byte == 0) return std::nullopt;
    return byte;
  }
  const ReverseTable& table = page == CodePage::kCp866 ? kCp866Reverse : kWindows1251Reverse;
  const auto found = std::lower_bound(table.begin(), table.end(), code,
                                      [](CodeAndByte entry, char32_t c) { return entry.code < c; });
  if (found == table.end() || found->code != code) return std::nullopt;
  return found->byte;
}

}  // namespace kelpalog
