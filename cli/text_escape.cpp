#include "cli/text_escape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "cli/cp866.h"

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

// A quote is doubled: it only occurs in a field that is quoted.
constexpr ByteForm CsvForm(unsigned char byte, bool raw_bytes) {
  ByteForm form;
  if (byte >= 0x80) {
    if (raw_bytes) {
      AddHex(form, "\\x", byte);
    } else {
      AddUtf8(form, byte);
    }
  } else if (byte == '\\' && raw_bytes) {
    Add(form, "\\\\");
  } else if (byte == '"') {
    Add(form, "\"\"");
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

// Whether a CSV field must be quoted: it holds a comma, a quote, a CR or a LF. Escapes and UTF-8
// never produce these bytes, so the source bytes tell.
bool NeedsCsvQuotes(std::string_view bytes) {
  const auto has_trigger = [](const char* eight) {
    std::uint64_t word;
    std::memcpy(&word, eight, 8);
    return (HasByte(word, ',') | HasByte(word, '"') | HasByte(word, '\r') | HasByte(word, '\n')) !=
           0;
  };
  const char* from = bytes.data();
  const char* const end = from + bytes.size();
  if (bytes.size() < 8) {
    for (; from != end; ++from) {
      if (*from == ',' || *from == '"' || *from == '\r' || *from == '\n') return true;
    }
    return false;
  }
  for (; end - from > 8; from += 8) {
    if (has_trigger(from)) return true;
  }
  return has_trigger(end - 8);  // the last word, overlapping bytes already tested
}

char* PutForms(char* at, std::string_view bytes, const ByteForms& forms) {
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
  for (; from != end; ++from) {
    const ByteForm& form = forms[static_cast<unsigned char>(*from)];
    std::memcpy(at, &form, sizeof form);
    at += form.length;
  }
  return at;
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
  if (escape_bytes) {
    for (const char c : text) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80) {
        AppendHexByte(escaped, "\\x", byte);
      } else if (c == '\\') {
        escaped += "\\\\";
      } else {
        escaped += c;
      }
    }
    text = escaped;
  }
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
    out.append(text);
    return;
  }
  out += '"';
  for (const char c : text) {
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
  at = PutForms(at, cp866, kJsonForms[raw_bytes]);
  *at++ = '"';
  return at;
}

char* PutCsvName(char* at, std::string_view cp866, bool raw_bytes) {
  const bool quoted = NeedsCsvQuotes(cp866);
  if (quoted) *at++ = '"';
  at = PutForms(at, cp866, kCsvForms[raw_bytes]);
  if (quoted) *at++ = '"';
  return at;
}

char* PutTsvName(char* at, std::string_view cp866, bool raw_bytes) {
  return PutForms(at, cp866, kTsvForms[raw_bytes]);
}

}  // namespace kelpalog
