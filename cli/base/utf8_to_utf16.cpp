#include "cli/base/utf8_to_utf16.h"

namespace kelpalog {

void Utf8ToUtf16::Put(char32_t code_point, std::u16string& out) {
  if (code_point < 0x10000) {
    out.push_back(static_cast<char16_t>(code_point));
    return;
  }
  code_point -= 0x10000;  // [0, 0xFFFFF]
  out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
}

// A decoder in the manner of the WHATWG Encoding standard's: the bounds of the next continuation
// byte rule out overlong forms, surrogates and code points past U+10FFFF as the bytes arrive.
void Utf8ToUtf16::Convert(std::string_view bytes, std::u16string& out) {
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<std::uint8_t>(bytes[i]);
    if (needed_ == 0) {
      ++i;
      if (byte < 0x80) {
        out.push_back(byte);
      } else if (byte >= 0xC2 && byte <= 0xDF) {
        needed_ = 1;
        code_point_ = byte & 0x1F;
      } else if (byte >= 0xE0 && byte <= 0xEF) {
        if (byte == 0xE0) lower_ = 0xA0;
        if (byte == 0xED) upper_ = 0x9F;
        needed_ = 2;
        code_point_ = byte & 0xF;
      } else if (byte >= 0xF0 && byte <= 0xF4) {
        if (byte == 0xF0) lower_ = 0x90;
        if (byte == 0xF4) upper_ = 0x8F;
        needed_ = 3;
        code_point_ = byte & 0x7;
      } else {
        out.push_back(u'\uFFFD');
      }
      continue;
    }
    if (byte < lower_ || byte > upper_) {
      // The sequence so far is one replacement; this byte is looked at again as a start.
      needed_ = 0;
      lower_ = 0x80, upper_ = 0xBF;
      out.push_back(u'\uFFFD');
      continue;
    }
    ++i;
    lower_ = 0x80, upper_ = 0xBF;
    code_point_ = code_point_ << 6 | (byte & 0x3F);
    if (--needed_ == 0) Put(code_point_, out);
  }
}

void Utf8ToUtf16::Finish(std::u16string& out) {
  if (needed_ == 0) return;
  needed_ = 0;
  lower_ = 0x80, upper_ = 0xBF;
  out.push_back(u'\uFFFD');
}

}  // namespace kelpalog
