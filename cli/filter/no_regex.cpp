#include <stdexcept>
#include <string>

#include "cli/filter/regex.h"

namespace kelpalog {

// Built when PCRE2 is not at hand, and std::regex knows no UTF-8: the option is refused rather
// than matched wrongly.
std::unique_ptr<Regex> CompileRegex(std::string_view option, const std::string&, LineEnds) {
  throw std::invalid_argument(std::string(option) +
                              " is not available: this build was made without PCRE2");
}

}  // namespace kelpalog
