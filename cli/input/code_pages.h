#pragma once

#include <optional>

namespace kelpalog {

// The single-byte code pages a log's bytes are found read in, when an editor has saved its text
// again as Unicode: CP866, the log's own (the editor read it right), or Windows-1251, in which a
// Russian Windows reads a text that does not say what it is. Read back through the code page it
// was read in, the text gives the log's bytes again.
enum class CodePage { kCp866, kWindows1251 };

// "CP866", "Windows-1251": for messages.
const char* CodePageName(CodePage page) noexcept;

// The byte that stands for the code point in the code page, or nullopt when it has none.
std::optional<unsigned char> ByteFor(CodePage page, char32_t code) noexcept;

}  // namespace kelpalog
