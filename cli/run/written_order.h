#pragma once

#include <string>
#include <vector>

namespace kelpalog {

// --all-lines over several files: a log and its rotated predecessors do not overlap in time, so
// their lines are in time order when the files are read whole, one after another, the one last
// written longest ago first. Standard input (-) and a file whose time cannot be read come after
// the others, in the order named; so do files of one time.
std::vector<std::string> InWrittenOrder(const std::vector<std::string>& paths);

}  // namespace kelpalog
