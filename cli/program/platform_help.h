#pragma once

#include <string_view>

namespace kelpalog {

// The parts of --help that differ between systems, so that each build's help (and the manual
// page made from it) says what that build does. Each build links the file for its system.
struct PlatformHelp {
  std::string_view files;   // in "Reading files": how FILE is given, what the output is; may be ""
  std::string_view paging;  // the --no-pager entry of the Output options
  std::string_view follow;  // the -F, --follow entry of the Input options
  std::string_view examples;  // after "Examples:": the ten things people do, each a line of
                              // explanation and under it the command
  std::string_view lnav;      // the "lnav:" section: where this build's lnav format and guide are
};

PlatformHelp ThisPlatformHelp();

}  // namespace kelpalog
