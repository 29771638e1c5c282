#pragma once

#include <stdexcept>

#include "cli/settings/options.h"

namespace kelpalog {

// A bad command line; the message names the option and the value.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the command line (argv[0] is the program), and builds the name matcher of --name and
// --name-regex. Throws UsageError.
Options ParseOptions(int argc, char* const argv[]);

}  // namespace kelpalog
