#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/time/iso_time.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

enum class Format { kTable, kTsv, kCsv, kJsonl };
enum class DirectionFilter { kAny, kIn, kOut };
enum class TimeDisplay { kUtc, kLocal };

class NameMatcher;

// One per online processor, at least 1.
unsigned DefaultJobs();

struct Options {
  std::optional<Format> format;             // unset: the table on a terminal, TSV otherwise
  bool raw_names = false;                   // names as their CP866 bytes instead of UTF-8
  bool force = false;                       // read inputs that do not look like this log
  bool stats = false;                       // a summary instead of the items
  std::size_t top_names = 10;               // names listed by --stats
  std::optional<kelpa::DateParts> today;    // unset: the system's date, read once
  std::optional<kelpa::ZoneSettings> zone;  // unset: TZ or the system's zone
  std::optional<UnixSeconds> since;         // inclusive
  std::optional<UnixSeconds> until;         // inclusive
  DirectionFilter direction = DirectionFilter::kAny;
  std::vector<std::string> names;         // --name: substrings, any of which a name may hold
  std::vector<std::string> name_regexes;  // --name-regex: patterns, any of which it may match
  std::shared_ptr<const NameMatcher> name_matcher;  // both of the above; unset without them
  std::optional<TimeDisplay> time_display;          // unset: local for the table, else UTC
  bool pager = true;                                // --no-pager turns it off
  unsigned jobs = DefaultJobs();        // threads that walk a long text (not with --stats)
  std::size_t segment_bytes = 1 << 20;  // a long text is walked in segments this long
  std::size_t overlap_bytes = 8 << 10;  // how far each walk goes on into the next segment
  // How much one read of an input asks for, on one thread: small enough to stay in the
  // processor's cache. Tests and fuzzing make it small (at least 2), so that the window moves
  // often.
  std::size_t read_bytes = 256 << 10;
  bool merge = false;                    // the items of all the files in time order
  bool follow = false;                   // read on as the one input grows
  std::chrono::milliseconds hold{2000};  // --follow: wait this long for a record's end
  bool help = false;
  bool version = false;
  std::vector<std::string> files;  // "-" is standard input
};

}  // namespace kelpalog
