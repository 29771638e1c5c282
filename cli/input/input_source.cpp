/*
 * Holds the input naming that the POSIX and Win32 openers share.
 */
#include "cli/input/input_source.h"

namespace kelpalog {

std::string InputName(const std::string& path) {
  return path == "-" ? "standard input" : path;
}

}  // namespace kelpalog
