#include "cli/text_escape.h"

#include "cli/cp866.h"

namespace kelpalog {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendHexByte(std::string& out, const char* prefix, unsigned char byte) {
  out += prefix;
  out += kHexDigits[byte >> 4];
  out += kHexDigits[byte & 0x0F];
}

bool IsControl(unsigned char byte) {
  return byte < 0x20 || byte == 0x7F;
}

// The backslash escapes that JSON and TSV share; null for any other byte.
const char* BackslashEscape(unsigned char byte) {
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

}  // namespace kelpalog
