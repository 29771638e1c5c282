#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/time/iso_time.h"
#include "cli/time/time_zone.h"
#include "timeconv/date_parts.h"

namespace kelpalog {

enum class Format { kTable, kTsv, kCsv, kJsonl };
enum class DirectionFilter { kAny, kIn, kOut };
enum class TimeDisplay { kUtc, kLocal };
enum class ColorWhen { kAuto, kAlways, kNever };

// How CSV is written: for programs by default; --excel makes it what a spreadsheet in a locale
// whose decimal mark is a comma opens in one field per cell.
struct CsvFlavour {
  char separator = ',';            // --csv-separator; ; with --excel
  bool bom = false;                // a UTF-8 byte-order mark first: --bom, --excel
  bool spreadsheet_times = false;  // --excel: "2026-12-29 08:00:00", the offset in a column
};

class NameMatcher;
class RecordGrep;

// --jobs takes 1 to kMostJobs: each thread walks segments of its own, and more than this only
// costs memory.
inline constexpr unsigned kMostJobs = 64;

// One per online processor, at least 1 and at most kMostJobs.
unsigned DefaultJobs();

// --stats' walking threads when --jobs is not given, of `jobs` by default: its owner threads,
// half as many as the walking ones, tally beside them, so the walkers leave them a third of the
// processors (on 15, 10 walking and 5 tallying were faster than 15 and 7 on both benchmark logs).
unsigned StatsDefaultJobs(unsigned jobs);

struct Options {
  std::optional<Format> format;  // unset: the table on a terminal, TSV otherwise
  bool raw_names = false;        // names as their CP866 bytes instead of UTF-8
  CsvFlavour csv;                // --format csv: the separator, the mark, the times
  bool force = false;            // read inputs that do not look like this log
  bool stats = false;            // a summary instead of the items
  bool all_lines = false;        // every line of the log instead of the items
  std::size_t top_names = 10;    // names listed by --stats
  std::string report_file;       // --report: the page's path (stats is set with it); empty: none
  std::optional<kelpa::DateParts> today;    // unset: the system's date, read once
  bool as_plugin = false;                   // the plug-in's reading instead of kelpalog's own
  bool verbose = false;                     // notes that tell what the reading saw, all is well
  std::optional<kelpa::ZoneSettings> zone;  // --as-plugin: unset: TZ or the system's record
  // The zone the stamps were written in (--tz, else TZ, else the system's), as kelpalog's
  // reading or, with --as-plugin, the plug-in's reading takes it; unset: settled by the reader.
  std::shared_ptr<const TimeZone> time_zone;
  bool zone_named = false;           // by --tz: a stamp lies past its anchor by no leeway
  std::string zone_note;             // a warning about the zone, for standard error
  std::optional<UnixSeconds> since;  // inclusive
  std::optional<UnixSeconds> until;  // inclusive
  DirectionFilter direction = DirectionFilter::kAny;
  std::vector<std::string> names;         // --name: substrings, any of which a name may hold
  std::vector<std::string> name_regexes;  // --name-regex: patterns, any of which it may match
  std::shared_ptr<const NameMatcher> name_matcher;  // both of the above; unset without them
  std::vector<std::string> greps;  // --grep: patterns, any of which a record's text may match
  std::shared_ptr<const RecordGrep> record_grep;  // the above; unset without them
  std::optional<TimeDisplay> time_display;        // unset: local for the table, else UTC
  bool pager = true;                              // --no-pager turns it off
  ColorWhen color = ColorWhen::kAuto;  // the table's colours; the run settles auto before reading
  std::size_t columns = 0;  // the terminal's width, settled by the run; 0: none, or not known
  // Standard output is a terminal, settled by the run: --raw-names escapes what it takes for
  // controls.
  bool stdout_is_terminal = false;
  unsigned jobs = DefaultJobs();        // threads that walk a long text (not with -n)
  std::size_t segment_bytes = 1 << 20;  // a long text is walked in segments this long
  std::size_t overlap_bytes = 8 << 10;  // how far each walk goes on into the next segment
  // How much one read of an input asks for, on one thread: small enough to stay in the
  // processor's cache. Tests and fuzzing make it small (at least 2), so that the window moves
  // often.
  std::size_t read_bytes = 256 << 10;
  bool in_order = false;       // the files' items one file after another, not in time order
  bool follow = false;         // read on as the one input grows
  bool wait_for_file = false;  // -F: a followed file missing, or gone, is waited for
  // -n: only the last N items, or from the K-th on (-n +K). --follow starts with the last 10.
  std::optional<std::uint64_t> last_items;
  std::uint64_t first_item = 1;
  std::chrono::milliseconds hold{2000};  // --follow: wait this long for a record's end
  // --max-memory: what the reader may take, at most (see MemoryShares).
  std::size_t max_memory = std::size_t{256} << 20;
  bool help = false;
  bool version = false;
  std::vector<std::string> files;  // "-" is standard input
};

// What the program takes whatever the input: its code and libraries (about 5 MiB), the
// decompressor's read-ahead, the output's buffer, and the stacks of its threads besides the main
// one (the walking threads, those that tally names, the one that reads ahead), each of which
// touches a few pages of its stack (8 KiB measured). --max-memory less this is shared out by
// SharesOf.
inline constexpr std::size_t kReservedMemory = std::size_t{16} << 20;
inline constexpr std::size_t kLeastMaxMemory = 2 * kReservedMemory;
inline constexpr std::size_t kStackMemory = std::size_t{64} << 10;

// How --max-memory is shared out: of what is left after the reserve, half to an
// input's window of text (the buffer it grows out of included), three eighths to a decompressor,
// an eighth to the outputs of segments walked on threads. A run that holds what it reads (-n's
// items held back, --stats's name table) gives three quarters of the window's half to that.
struct MemoryShares {
  std::size_t window;
  std::size_t decoder;
  std::size_t segments;
  std::size_t held;  // 0 when the run holds nothing
};

inline bool HoldsWhatItReads(const Options& options) {
  return options.stats || options.last_items.has_value();
}

inline MemoryShares SharesOf(const Options& options) {
  const std::size_t left =
      options.max_memory > kReservedMemory ? options.max_memory - kReservedMemory : 0;
  if (!HoldsWhatItReads(options)) return {left / 2, left / 8 * 3, left / 8, 0};
  return {left / 8, left / 8 * 3, left / 8, left / 8 * 3};
}

}  // namespace kelpalog
