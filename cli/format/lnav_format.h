#pragma once

#include <string>

namespace kelpalog {

// The lnav format of kelpalog's JSON lines (lnav -i takes it), made from the field table: every
// field is a value of its JSON kind, and the sample line is one the JSON lines writer wrote. The
// repository ships it as cli/kelpalog_lnav.json, which a test holds to this.
std::string LnavFormat();

}  // namespace kelpalog
