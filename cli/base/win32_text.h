#pragma once

#include <string>
#include <string_view>

namespace kelpalog {

// kelpalog keeps text in UTF-8 and meets Windows' wide APIs at the edges through these two.
// Ill-formed input becomes U+FFFD rather than failing.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The message of a Win32 error code, worded as the C library words the same failure on POSIX
// where there is one ("No such file or directory"), so that messages read alike on both.
std::string ErrorText(unsigned long code);

}  // namespace kelpalog
