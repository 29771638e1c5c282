#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kelpalog {

// How the pager is run: its words, given to the system directly, or one shell command line.
struct PagerCommand {
  std::vector<std::string> words;  // empty: no pager
  bool through_shell = false;      // words is {"/bin/sh", "-c", the command line}
  std::string shown;               // as messages name it
};

// The pager that PAGER asks for (`pager_variable` null when it is unset): none when it is set
// empty; else its words when it holds nothing but words, so that a program that cannot be found
// is reported by the system itself; else the shell runs it. Unset: less, when `less_found`.
PagerCommand ChoosePager(const char* pager_variable, bool less_found);

// The first word of a shell command line when it names a program plainly (no quotes, no
// expansions, no assignment), else empty: a program that can be looked for before the shell runs.
std::string_view PlainFirstWord(std::string_view command_line);

}  // namespace kelpalog
