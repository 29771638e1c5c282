#pragma once

#include <string>

namespace kelpalog {

// The lnav formats of kelpalog's JSON lines and of --all-lines in TSV (lnav -i takes the file
// that holds both), made from the field table: every field is a value of its kind, and the
// sample lines are ones the writers wrote. The repository ships it as cli/kelpalog_lnav.json,
// which a test holds to this.
std::string LnavFormat();

}  // namespace kelpalog
