#include "cli/format/text_escape.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "cli/base/cp866.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelpalog {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, const char* prefix, unsigned char byte) {
  out += prefix;
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

constexpr bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// The backslash escapes that JSON and TSV share; null for any other byte.
constexpr const char* BackslashEscape(unsigned char byte) {
  switch (byte) {
    case '\\':
      return "\\\\";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '\t':
      return "\\t";
    default:
      return nullptr;
  }
}

// --- One pass from CP866 bytes to an escaped field
// ------------------------------------------------
//
// Each format and mode has a table of what each source byte becomes. An entry is 8 bytes, copied
// whole and followed by a step of its length, so that a byte costs one load, one store and one
// add whatever it turns into.

struct ByteForm {
  char bytes[7] = {};
  unsigned char length = 0;
};
static_assert(sizeof(ByteForm) == 8);
using ByteForms = std::array<ByteForm, 256>;

constexpr void Add(ByteForm& form, char c) {
  form.bytes[form.length++] = c;
}
constexpr void Add(ByteForm& form, const char* text) {
  while (*text != '\0') Add(form, *text++);
}
constexpr void AddHex(ByteForm& form, const char* prefix, unsigned char byte) {
  Add(form, prefix);
  Add(form, kHexDigits[byte >> 4]);
  Add(form, kHexDigits[byte & 0x0F]);
}
constexpr void AddUtf8(ByteForm& form, unsigned char byte) {
  char utf8[3] = {};
  const char* const end = PutCp866AsUtf8(utf8, byte);
  for (const char* c = utf8; c != end; ++c) Add(form, *c);
}

constexpr ByteForm JsonForm(unsigned char byte, bool raw_bytes) {
  ByteForm form;
  if (byte >= 0x80) {
    if (raw_bytes) {
      AddHex(form, "\\u00", byte);
    } else {
      AddUtf8(form, byte);
    }
  } else if (byte == '"') {
    Add(form, "\\\"");
  } else if (const char* escape = BackslashEscape(byte)) {
    Add(form, escape);
  } else if (byte < 0x20) {
    AddHex(form, "\\u00", byte);
  } else {
    Add(form, static_cast<char>(byte));
  }
  return form;
}

constexpr ByteForm TsvForm(unsigned char byte, bool raw_bytes) {
  ByteForm form;
  if (byte >= 0x80) {
    if (raw_bytes) {
      Add(form, static_cast<char>(byte));
    } else {
      AddUtf8(form, byte);  // UTF-8 bytes from 0x80 up are never control bytes
    }
  } else if (const char* escape = BackslashEscape(byte)) {
    Add(form, escape);
  } else if (IsControl(byte)) {
    AddHex(form, "\\x", byte);
  } else {
    Add(form, static_cast<char>(byte));
  }
  return form;
}

// A quote is doubled: it only occurs in a field that is quoted. Control bytes are escaped as in
// TSV, so that a name cannot drive the terminal the CSV is printed on.
constexpr ByteForm CsvForm(unsigned char byte, bool raw_bytes) {
  ByteForm form;
  if (byte >= 0x80) {
    if (raw_bytes) {
      AddHex(form, "\\x", byte);
    } else {
      AddUtf8(form, byte);
    }
  } else if (byte == '"') {
    Add(form, "\"\"");
  } else if (const char* escape = BackslashEscape(byte)) {
    Add(form, escape);
  } else if (IsControl(byte)) {
    AddHex(form, "\\x", byte);
  } else {
    Add(form, static_cast<char>(byte));
  }
  return form;
}

constexpr ByteForms MakeForms(ByteForm (*form_of)(unsigned char, bool), bool raw_bytes) {
  ByteForms forms;
  for (unsigned byte = 0; byte < 256; ++byte) forms[byte] = form_of(byte, raw_bytes);
  return forms;
}

constexpr ByteForms kJsonForms[2] = {MakeForms(JsonForm, false), MakeForms(JsonForm, true)};
constexpr ByteForms kTsvForms[2] = {MakeForms(TsvForm, false), MakeForms(TsvForm, true)};
constexpr ByteForms kCsvForms[2] = {MakeForms(CsvForm, false), MakeForms(CsvForm, true)};

constexpr std::uint64_t kOnes = 0x0101010101010101;
constexpr std::uint64_t kHighs = 0x8080808080808080;

// Nonzero when one of the word's bytes is `byte`.
std::uint64_t HasByte(std::uint64_t word, unsigned char byte) {
  const std::uint64_t v = word ^ (kOnes * byte);
  return (v - kOnes) & ~v & kHighs;
}

// Whether all 8 bytes are printable ASCII other than a quote and a backslash: bytes that every
// format and mode writes unchanged. Each test is exact for the word as a whole.
bool AllPlain(std::uint64_t word) {
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHighs;
  const std::uint64_t above_tilde = ((word + kOnes * (127 - 0x7E)) | word) & kHighs;
  return (below_space | above_tilde | HasByte(word, '"') | HasByte(word, '\\')) == 0;
}

// Whether a CSV field must be quoted: it holds a comma, a semicolon (the separator where the
// decimal mark is a comma, quoted whichever separator is written) or a quote (CR and LF are
// escaped). Escapes
// and UTF-8 never produce these bytes, so the source bytes tell.
bool NeedsCsvQuotes(std::string_view bytes) {
  const auto has_trigger = [](const char* eight) {
    std::uint64_t word;
    std::memcpy(&word, eight, 8);
    return (HasByte(word, ',') | HasByte(word, ';') | HasByte(word, '"')) != 0;
  };
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  if (bytes.size() < 8) {
    for (; from != end; ++from) {
      if (*from == ',' || *from == ';' || *from == '"') return true;
    }
    return false;
  }
  for (; end - from > 8; from += 8) {
    if (has_trigger(from)) return true;
  }
  return has_trigger(end - 8);  // the last word, overlapping bytes already tested
}

// Whether a spreadsheet would take the field for a formula: it begins with = + - or @.
bool LooksLikeFormula(std::string_view text) {
  return !text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@');
}

char* PutByteForm(char* at, char byte, const ByteForms& forms) {
  const ByteForm& form = forms[static_cast<unsigned char>(byte)];
  std::memcpy(at, &form, sizeof form);
  return at + form.length;
}

// The bytes [from, end) through the table; or, when `convert` (the CP866 bytes become UTF-8, not
// --raw-names), sixteen at a time by the block converter wherever it can, which reads no further
// than `readable_end`. The caller's buffer holds the 64 bytes that blocks may write past their
// output: NameFieldRoom, six bytes for each name byte, leaves room for that wherever 32 bytes
// are left to read.
char* PutRest(char* at, const char* from, const char* end, const char* readable_end,
              const ByteForms& forms, bool convert) {
  const Cp866BlockConverter convert_blocks = convert ? ChosenCp866Converter() : nullptr;
  if (convert_blocks == nullptr) {
    for (; from != end; ++from) at = PutByteForm(at, *from, forms);
    return at;
  }
  while (from != end) {
    if (readable_end - from >= 16) {
      const Cp866Blocks blocks =
          convert_blocks(at, from, static_cast<std::size_t>(end - from),
                         static_cast<std::size_t>(readable_end - from), Cp866Ascii::kPlain);
      at = blocks.end;
      from += blocks.read;
      if (from == end) break;
    }
    at = PutByteForm(at, *from++, forms);  // a byte that the blocks leave to the table
  }
  return at;
}

char* PutForms(char* at, std::string_view bytes, const ByteForms& forms, bool convert) {
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  // A plain name of 8 to 40 bytes, the most common, in five words that slide back so as never to
  // pass its end: tested and copied without a loop, whose exit would be mispredicted for names
  // of varying length.
  if (bytes.size() >= 8 && bytes.size() <= 40) {
    const std::size_t last = bytes.size() - 8;
    std::uint64_t words[5];
    bool plain = true;
    for (std::size_t word = 0; word < 5; ++word) {
      std::memcpy(&words[word], from + std::min(word * 8, last), 8);
      plain &= AllPlain(words[word]);
    }
    if (plain) {
      for (std::size_t word = 0; word < 5; ++word) {
        std::memcpy(at + std::min(word * 8, last), &words[word], 8);
      }
      return at + bytes.size();
    }
  }
  // Most names are plain ASCII: eight bytes at a time while they need nothing done.
  while (end - from >= 8) {
    std::uint64_t word;
    std::memcpy(&word, from, 8);
    if (!AllPlain(word)) break;
    std::memcpy(at, from, 8);
    at += 8;
    from += 8;
  }
  // A plain name's last few bytes: the word that ends with them overlaps bytes already copied
  // as they are, so it is copied again over their copy.
  const auto left = static_cast<std::size_t>(end - from);
  if (left != 0 && left < 8 && bytes.size() >= 8) {
    std::uint64_t word;
    std::memcpy(&word, end - 8, 8);
    if (AllPlain(word)) {
      std::memcpy(at - (8 - left), end - 8, 8);
      return at + left;
    }
  }
  return PutRest(at, from, end, end, forms, convert);
}

// An item name's bytes from `from` converted to UTF-8 up to its NUL, which is at `end` where the
// caller has found it and otherwise at or before the array's end. A known end lets the blocks
// convert a short name in one block instead of two.
char* PutConvertedRest(char* at, const char* from, const char* end, const char* array_end,
                       const ByteForms& forms, Cp866BlockConverter convert_blocks) {
  for (;;) {
    if (array_end - from >= 16) {
      const Cp866Blocks blocks =
          convert_blocks(at, from, static_cast<std::size_t>(end - from),
                         static_cast<std::size_t>(array_end - from), Cp866Ascii::kPlain);
      at = blocks.end;
      from += blocks.read;
    }
    if (from == end || *from == '\0') return at;
    at = PutByteForm(at, *from++, forms);
  }
}

// Bytes that every format and mode writes as they are: printable ASCII other than a quote and a
// backslash.
[[maybe_unused]] constexpr bool IsPlain(unsigned char byte) {
  return byte >= 0x20 && byte <= 0x7E && byte != '"' && byte != '\\';
}

// How far the check of an item's name for a plain start reaches: most names are shorter.
constexpr std::size_t kPlainWindow = 48;

struct PlainStart {
  std::size_t length;  // the plain bytes from the name's first, at most kPlainWindow
  bool whole;          // whether the name's NUL follows them
};

// Copies the window's bytes to `at` and tells how many of them start the name plainly: one pass
// that measures the name, checks it and copies it, in place of strnlen and a loop over its bytes.
PlainStart CopyPlainStart(char* at, const ItemName& name) {
  static_assert(sizeof name >= kPlainWindow);
  std::size_t length = 0;
#if defined(__SSE2__)
  std::uint64_t plain = 0;
  for (std::size_t block = 0; block < kPlainWindow / 16; ++block) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 16 * block));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 16 * block), bytes);
    // Signed compares: bytes from 0x80 up are negative and fall below 0x20.
    const __m128i printable = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x7F)));
    const __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                         _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
    const auto mask =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_andnot_si128(special, printable)));
    plain |= std::uint64_t{mask} << (16 * block);
  }
  length = static_cast<std::size_t>(std::countr_one(plain));
#else
  std::memcpy(at, name, kPlainWindow);
  while (length < kPlainWindow && IsPlain(static_cast<unsigned char>(name[length]))) ++length;
#endif
  return {length, length < kPlainWindow && name[length] == '\0'};
}

// Where the name's NUL is within the first kPlainWindow bytes; kPlainWindow when not there.
std::size_t NulInWindow(const ItemName& name) {
#if defined(__SSE2__)
  std::uint64_t nuls = 0;
  for (std::size_t block = 0; block < kPlainWindow / 16; ++block) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 16 * block));
    const auto mask =
        static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
    nuls |= std::uint64_t{mask} << (16 * block);
  }
  return std::min(static_cast<std::size_t>(std::countr_zero(nuls)), kPlainWindow);
#else
  return strnlen(name, kPlainWindow);
#endif
}

// Whether the name ends within the first kPlainWindow bytes with no comma, semicolon or quote
// before its NUL: a CSV field that needs no quotes, known without measuring the name.
bool EndsSoonWithoutCsvQuotes(const ItemName& name) {
#if defined(__SSE2__)
  std::uint64_t ends = 0;
  std::uint64_t triggers = 0;
  for (std::size_t block = 0; block < kPlainWindow / 16; ++block) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(name + 16 * block));
    const auto nul = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
    const auto trigger =
        _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(',')),
                                                    _mm_cmpeq_epi8(bytes, _mm_set1_epi8(';'))),
                                       _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
    ends |= std::uint64_t{static_cast<std::uint32_t>(nul)} << (16 * block);
    triggers |= std::uint64_t{static_cast<std::uint32_t>(trigger)} << (16 * block);
  }
  // The bits below the first NUL's; none at all when the window holds no NUL.
  const std::uint64_t before_end = (ends & (0 - ends)) - 1;
  return ends != 0 && (triggers & before_end) == 0;
#else
  for (std::size_t i = 0; i < kPlainWindow; ++i) {
    if (name[i] == '\0') return true;
    if (name[i] == ',' || name[i] == ';' || name[i] == '"') return false;
  }
  return false;
#endif
}

// An item name's bytes from `plain`, the end of its plain start, which is already written.
// Apart from PutItemName, so that a plain name's path saves no registers for this one's.
[[gnu::noinline]] char* PutItemNameRest(char* at, const ItemName& name, std::size_t plain,
                                        const ByteForms& forms, bool convert) {
  const char* const rest = name + plain;
  if (convert) {
    // Converted by blocks that may read the array past the name's NUL and stop at the NUL as at
    // any control byte; a name needs no measuring first.
    if (const Cp866BlockConverter convert_blocks = ChosenCp866Converter()) {
      const std::size_t nul = NulInWindow(name);
      const char* const end = nul < kPlainWindow ? name + nul : name + sizeof name;
      return PutConvertedRest(at, rest, end, name + sizeof name, forms, convert_blocks);
    }
  }
  const std::size_t length = strnlen(rest, sizeof name - plain);
  return PutForms(at, {rest, length}, forms, false);
}

char* PutItemName(char* at, const ItemName& name, const ByteForms& forms, bool convert) {
  const PlainStart start = CopyPlainStart(at, name);
  if (start.whole) return at + start.length;
  return PutItemNameRest(at + start.length, name, start.length, forms, convert);
}

}  // namespace

void AppendName(std::string& out, std::string_view cp866, bool raw_bytes) {
  if (raw_bytes) {
    out.append(cp866);
  } else {
    AppendCp866AsUtf8(out, cp866);
  }
}

void AppendJsonString(std::string& out, std::string_view text, bool bytes_as_code_points) {
  out += '"';
  std::size_t plain_from = 0;  // the bytes since here need no escape and go out in one append
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool plain =
        byte >= 0x20 && byte != '"' && byte != '\\' && !(bytes_as_code_points && byte >= 0x80);
    if (plain) continue;
    out.append(text.substr(plain_from, i - plain_from));
    plain_from = i + 1;
    if (byte == '"') {
      out += "\\\"";
    } else if (const char* escape = BackslashEscape(byte)) {
      out += escape;
    } else {
      AppendHexByte(out, "\\u00", byte);
    }
  }
  out.append(text.substr(plain_from));
  out += '"';
}

void AppendCsvField(std::string& out, std::string_view text, bool escape_bytes) {
  std::string escaped;
  if (LooksLikeFormula(text)) escaped += '\'';
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && escape_bytes) {
      AppendHexByte(escaped, "\\x", byte);
    } else if (const char* escape = BackslashEscape(byte)) {
      escaped += escape;
    } else if (IsControl(byte)) {
      AppendHexByte(escaped, "\\x", byte);
    } else {
      escaped += c;
    }
  }
  if (escaped.find_first_of(",;\"") == std::string::npos) {
    out.append(escaped);
    return;
  }
  out += '"';
  for (const char c : escaped) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

void AppendTsvField(std::string& out, std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (const char* escape = BackslashEscape(byte)) {
      out += escape;
    } else if (IsControl(byte)) {
      AppendHexByte(out, "\\x", byte);
    } else {
      out += c;
    }
  }
}

char* PutJsonName(char* at, std::string_view cp866, bool raw_bytes) {
  *at++ = '"';
  at = PutForms(at, cp866, kJsonForms[raw_bytes], !raw_bytes);
  *at++ = '"';
  return at;
}

char* PutCsvName(char* at, std::string_view cp866, bool raw_bytes) {
  const bool quoted = NeedsCsvQuotes(cp866);
  if (quoted) *at++ = '"';
  if (LooksLikeFormula(cp866)) *at++ = '\'';  // shown as text, never evaluated
  at = PutForms(at, cp866, kCsvForms[raw_bytes], !raw_bytes);
  if (quoted) *at++ = '"';
  return at;
}

char* PutTsvName(char* at, std::string_view cp866, bool raw_bytes) {
  return PutForms(at, cp866, kTsvForms[raw_bytes], !raw_bytes);
}

char* PutJsonName(char* at, const ItemName& name, bool raw_bytes) {
  *at++ = '"';
  at = PutItemName(at, name, kJsonForms[raw_bytes], !raw_bytes);
  *at++ = '"';
  return at;
}

char* PutCsvName(char* at, const ItemName& name, bool raw_bytes) {
  // Most names need neither quotes nor the apostrophe: written as a TSV field would be.
  if (!LooksLikeFormula({name, 1}) && EndsSoonWithoutCsvQuotes(name)) {
    return PutItemName(at, name, kCsvForms[raw_bytes], !raw_bytes);
  }
  return PutCsvName(at, {name, strnlen(name, sizeof name)}, raw_bytes);
}

char* PutTsvName(char* at, const ItemName& name, bool raw_bytes) {
  return PutItemName(at, name, kTsvForms[raw_bytes], !raw_bytes);
}

}  // namespace kelpalog
