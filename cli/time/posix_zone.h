#pragma once

#include <memory>
#include <string>

#include "cli/time/time_zone.h"

namespace kelpalog {

// The zone of a POSIX TZ string that ReadPosixTz accepted.
std::unique_ptr<const TimeZone> PosixRulesZone(const std::string& posix_tz, std::string name);

}  // namespace kelpalog
