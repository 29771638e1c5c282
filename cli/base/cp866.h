#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace kelpalog {

// The Unicode code points of the CP866 bytes 0x80 to 0xFF; the bytes below 0x80 are ASCII.
//
// A fixed table rather than iconv: CP866 is a single-byte code page that will never change, the
// table is 256 bytes with nothing to load or fail at run time (iconv needs the C library's gconv
// modules, which minimal and static systems lack), every name converts the same way on every
// machine, and the test suite checks all 128 entries against an independent decoder. It is
// constexpr so that the escaping tables of the output formats are built from it at compile time.
inline constexpr std::array<char16_t, 128> kCp866UpperHalf = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80 А Б В Г Д Е Ж З
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88 И Й К Л М Н О П
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90 Р С Т У Ф Х Ц Ч
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98 Ш Щ Ъ Ы Ь Э Ю Я
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0 а б в г д е ж з
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8 и й к л м н о п
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0 box drawing
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0 р с т у ф х ц ч
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8 ш щ ъ ы ь э ю я
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0 Ё ё Є є Ї ї Ў ў
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8 ° ∙ · √ № ¤ ■ nbsp
};

// Writes the UTF-8 form of one CP866 byte (one to three bytes); returns the end.
constexpr char* PutCp866AsUtf8(char* at, unsigned char byte) {
  if (byte < 0x80) {
    *at++ = static_cast<char>(byte);
    return at;
  }
  const char16_t code = kCp866UpperHalf[byte - 0x80u];  // [0x00A0, 0x25A0]
  if (code < 0x800) {
    *at++ = static_cast<char>(0xC0 | (code >> 6));
  } else {
    *at++ = static_cast<char>(0xE0 | (code >> 12));
    *at++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
  }
  *at++ = static_cast<char>(0x80 | (code & 0x3F));
  return at;
}

// Appends the UTF-8 form of CP866 bytes. Every byte has a character, so nothing fails.
void AppendCp866AsUtf8(std::string& out, std::string_view cp866);

// --- Sixteen bytes at a time -------------------------------------------------------------------
//
// Most name bytes are ASCII or letters whose UTF-8 form has two bytes (Cyrillic, Ё, ё and a few
// signs). Vector code converts sixteen such bytes at once, by table lookups on each byte's high
// and low half; the box-drawing signs (three UTF-8 bytes) and, where the caller escapes them,
// ASCII bytes that need escaping are left to the caller's byte table.

// Which ASCII bytes the blocks pass on unchanged: all, or the printable ones other than the quote
// and the backslash (the bytes that every output format writes as they are).
enum class Cp866Ascii { kAll, kPlain };

struct Cp866Blocks {
  std::size_t read;  // source bytes converted
  char* end;         // the end of their UTF-8 form
};

// Converts bytes from `from` while they are of the kinds above, in blocks of sixteen, stopping
// at the first other byte, after `count` bytes, or where fewer than sixteen of the `readable`
// bytes from `from` (readable >= count) are left. Bytes past what it reports may be read (up to
// `readable`), and written output may run past what it reports, to at most 64 bytes past where
// the output of its last two blocks starts: the caller's buffer must hold that much.
using Cp866BlockConverter = Cp866Blocks (*)(char* at, const char* from, std::size_t count,
                                            std::size_t readable, Cp866Ascii ascii) noexcept;

// The ways of doing it built here, each with whether the running processor has what it needs.
// The first, "table", has no converter (null): every byte goes through the byte table.
struct Cp866Variant {
  const char* name;
  Cp866BlockConverter convert;
  bool usable;
};
std::span<const Cp866Variant> Cp866Variants() noexcept;

// The converter for this processor (null for the table), chosen on the first call; tests and
// benchmarks may choose another usable one.
Cp866BlockConverter ChosenCp866Converter() noexcept;
void ChooseCp866Converter(Cp866BlockConverter convert) noexcept;

}  // namespace kelpalog
