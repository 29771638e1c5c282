#include <stdexcept>

#include "cli/filter/name_regex.h"

namespace kelpalog {

// Built when PCRE2 is not at hand (so far the Windows build), and std::regex knows no UTF-8: the
// option is refused rather than matched wrongly. The message is the one users of that build know.
std::unique_ptr<NameRegex> CompileNameRegex(const std::string&) {
  throw std::invalid_argument("--name-regex is not available: this build was made without PCRE2");
}

}  // namespace kelpalog
