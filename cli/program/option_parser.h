#pragma once

#include <stdexcept>
#include <string_view>
#include <vector>

#include "cli/settings/options.h"

namespace kelpalog {

// A bad command line; the message names the option and the value.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Parses the command line (argv[0] is the program), and builds the name matcher of --name and
// --name-regex. Without a FILE, standard input is read when it is no terminal. Throws UsageError.
Options ParseOptions(int argc, char* const argv[], bool stdin_is_terminal = true);

// One option that ParseOptions takes, as the shell's completion offers it.
struct OptionSpec {
  std::string_view long_name;    // without its dashes
  char short_name;               // '\0' when it has none
  bool takes_value;              // the next word (or what follows '=') is its value
  std::string_view value_words;  // the values to offer, separated by spaces; empty: any
};

// Every option, in the order of the parser's table.
std::vector<OptionSpec> OptionSpecs();

}  // namespace kelpalog
