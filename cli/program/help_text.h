#pragma once

#include <string_view>

namespace kelpalog {

// --help's text, which is also the manual page's, and --version's line.
std::string_view HelpText();
std::string_view VersionText();

}  // namespace kelpalog
