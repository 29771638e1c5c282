#pragma once

#include <cstddef>

namespace kelpalog {

// The Windows build's copy of the tz database, made at build time from the build machine's: each
// zone's name and the POSIX TZ string of its rules today, sorted by name.
struct ZoneTableEntry {
  const char* name;
  const char* posix_tz;
};

extern const ZoneTableEntry kZoneTable[];
extern const std::size_t kZoneTableSize;

}  // namespace kelpalog
