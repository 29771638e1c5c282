#include <stdexcept>

#include "cli/name_regex.h"

namespace kelpalog {

// The Windows build has no PCRE2 (no cross-built package of it is at hand), and std::regex
// knows no UTF-8: the option is refused rather than matched wrongly.
std::unique_ptr<NameRegex> CompileNameRegex(const std::string&) {
  throw std::invalid_argument("--name-regex is not available in the Windows build yet");
}

}  // namespace kelpalog
