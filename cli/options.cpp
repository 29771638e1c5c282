/*
 * Turns the command line into an Options value, or throws UsageError with a message for a bad one.
 * ParseOptions walks the arguments with getopt_long and hands most values to small parsers that
 * check form and range. What depends on several options waits until the loop is over: relative
 * bounds need the final date and zone, the name matcher needs the complete lists, and the conflict
 * checks need the lot. The remaining functions choose defaults that depend on the output and hold
 * the help and version texts. getopt keeps its state in globals, so two threads must not parse at
 * once.
 */
#include "cli/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <thread>
#include <variant>

#include "cli/name_match.h"
#include "cli/relative_time.h"
#include "timeconv/zone_settings.h"

#ifndef KELPALOG_VERSION
// Must be a string literal, here or from the build, because VersionText joins it to its neighbours
// at compile time.
#define KELPALOG_VERSION "unknown"
#endif

namespace kelpalog {
namespace {

// The earliest and latest --today the year inference and the 32-bit calendar seconds allow.
constexpr int kFirstYear = 1971;
// A signed 32-bit count of seconds since 1970 runs out in January 2038, so 2037 is the last whole
// year it covers.
constexpr int kLastYear = 2037;

std::string Quoted(std::string_view value) {
  return "'" + std::string(value) + "'";
}

// The match is exact and minds case: "TSV" is refused.
Format ParseFormat(std::string_view value) {
  if (value == "table") return Format::kTable;
  if (value == "tsv") return Format::kTsv;
  if (value == "csv") return Format::kCsv;
  if (value == "jsonl") return Format::kJsonl;
  throw UsageError("--format: unknown format " + Quoted(value) +
                   " (expected table, tsv, csv or jsonl)");
}

kelpa::DateParts ParseToday(std::string_view value) {
  const auto date = ParseIsoDate(value);
  if (!date)
    throw UsageError("--today: not a valid date " + Quoted(value) + " (expected YYYY-MM-DD)");
  // Checked after the date itself, so that a real date outside the range gets its own message:
  // 2037-12-31 passes, 2038-01-01 does not.
  if (date->year < kFirstYear || date->year > kLastYear) {
    throw UsageError("--today: year out of range in " + Quoted(value) + " (" +
                     std::to_string(kFirstYear) + " to " + std::to_string(kLastYear) + ")");
  }
  return *date;
}

// Takes a C string, unlike its neighbours, because it is passed straight on to ZoneSettingsFromTz.
// It must not be null, as Quoted would build a string from it.
kelpa::ZoneSettings ParseZone(const char* value) {
  kelpa::ZoneSettings zone;
  if (!kelpa::ZoneSettingsFromTz(value, zone)) {
    throw UsageError("--tz: unsupported value " + Quoted(value) +
                     " (expected three letters and an hour offset west of UTC, like UTC0, MSK-3 or "
                     "EST5EDT)");
  }
  return zone;
}

// A bound as given: an instant, or one relative to now that is settled once --today and --tz
// are known, whatever their place on the command line.
using Bound = std::variant<UnixSeconds, RelativeWhen>;

// The absolute form is tried first, and bare_date decides there which end of the day a date
// without a time means: 2026-01-02 is 00:00:00 for --since and 23:59:59 for --until. A relative
// form is only parsed here, so a misspelt one is still reported under its option's name, and its
// instant is worked out later by ResolveBound.
Bound ParseBound(std::string_view option, std::string_view value, BareDate bare_date) {
  if (const auto instant = ParseIsoInstant(value, bare_date)) return *instant;
  if (const auto relative = ParseRelativeWhen(value)) return *relative;
  throw UsageError(std::string(option) + ": not an ISO 8601 date or date-time " + Quoted(value) +
                   " (expected YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss][Z|+hh:mm], or today, "
                   "yesterday, -30m, -3h, -7d)");
}

// Must run after the whole command line is read, since a relative bound uses options.today and
// options.zone. No bound stays no bound, and an absolute one passes through unchanged.
std::optional<UnixSeconds> ResolveBound(const std::optional<Bound>& bound, BareDate bare_date,
                                        const Options& options) {
  if (!bound) return std::nullopt;
  if (const auto* instant = std::get_if<UnixSeconds>(&*bound)) return *instant;
  // The clock is read, and the system's zone loaded when --tz is absent, only for a relative
  // bound.
  const UnixSeconds now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  return ResolveWhen(std::get<RelativeWhen>(*bound), bare_date, options.today,
                     options.zone ? *options.zone : kelpa::LoadZoneSettings(), now);
}

std::shared_ptr<const NameMatcher> MakeNameMatcher(const Options& options) {
  // A null matcher means that names are not filtered at all.
  if (options.names.empty() && options.name_regexes.empty()) return nullptr;
  try {
    return std::make_shared<const NameMatcher>(options.names, options.name_regexes);
  } catch (const std::invalid_argument& error) {
    // A pattern refused with std::invalid_argument becomes a UsageError with the same text, so it
    // is reported like any other bad option.
    throw UsageError(error.what());
  }
}

DirectionFilter ParseDirection(std::string_view value) {
  if (value == "in") return DirectionFilter::kIn;
  if (value == "out") return DirectionFilter::kOut;
  throw UsageError("--direction: unknown direction " + Quoted(value) + " (expected in or out)");
}

// Seconds, with up to three decimals: 2, 0.5, 0.05.
std::chrono::milliseconds ParseHold(std::string_view value) {
  // Without a point, find gives npos, and substr(0, npos) is then the whole value.
  const std::size_t point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : value.substr(point + 1);
  unsigned long seconds = 0;
  const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  // The loop below turns characters into digits by subtracting '0', so anything else has to be
  // refused first.
  const bool digits_only =
      std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Both sides of a point need digits, so ".5" and "2." are refused. from_chars takes no sign for
  // an unsigned type, which refuses "-1", and stopping before the end of whole means stray
  // characters, as in "2s".
  if (whole.empty() || error != std::errc() || end != whole.data() + whole.size() ||
      fraction.size() > 3 || (point != std::string_view::npos && fraction.empty()) ||
      !digits_only || seconds > 86400) {
    throw UsageError("--hold: not a number of seconds " + Quoted(value) +
                     " (expected e.g. 2 or 0.5, at most 86400)");
  }
  // At most 86400 seconds reach this line, so the product, 86400000, fits even a 32-bit unsigned
  // long.
  unsigned long milliseconds = seconds * 1000;
  unsigned long scale = 100;
  // Each digit weighs a tenth of the one before: "0.05" adds 0 * 100 and 5 * 10, which gives 50
  // milliseconds. Three digits at most keep the scale from reaching 0 while it is still needed.
  for (const char digit : fraction) {
    milliseconds += static_cast<unsigned long>(digit - '0') * scale;
    scale /= 10;
  }
  return std::chrono::milliseconds(milliseconds);
}

// Bytes, or a number with K, M or G (also KiB, MiB, GiB): powers of 1024.
std::size_t ParseMemorySize(std::string_view value) {
  std::uint64_t number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // Whatever follows the digits. For a value without leading digits that is the whole value, and
  // error is set.
  std::string_view suffix(end, static_cast<std::size_t>(value.data() + value.size() - end));
  // Cuts "MiB" down to "M". Only the exact ending "iB" counts, so "MB" keeps both letters and is
  // refused below.
  if (suffix.size() == 3 && suffix.substr(1) == "iB") suffix.remove_suffix(2);
  // Stays 0 for plain bytes and for an unknown suffix; the check on suffix.empty() tells the two
  // apart.
  unsigned shift = 0;
  if (suffix == "K" || suffix == "k") {
    shift = 10;
  } else if (suffix == "M" || suffix == "m") {
    shift = 20;
  } else if (suffix == "G" || suffix == "g") {
    shift = 30;
  }
  // Tested before shifting, because bits shifted out would be lost without notice. With a 64-bit
  // size_t and G the largest number is 17179869183; one more would not fit. This comes before the
  // check of the form so that a number too long for 64 bits is called too large, not malformed.
  if (error == std::errc::result_out_of_range ||
      (error == std::errc() && number > (std::numeric_limits<std::size_t>::max() >> shift))) {
    throw UsageError("--max-memory: " + Quoted(value) + " is more than this system can address");
  }
  if (error != std::errc() || (!suffix.empty() && shift == 0)) {
    throw UsageError("--max-memory: not a size " + Quoted(value) +
                     " (expected bytes, or a number with K, M or G, like 256M)");
  }
  // "256M" gives 256 << 20, which is 268435456.
  const std::size_t bytes = static_cast<std::size_t>(number) << shift;
  // The message takes the floor from the constant, while the help text spells it out as 32M.
  if (bytes < kLeastMaxMemory) {
    throw UsageError("--max-memory: " + Quoted(value) +
                     " leaves too little for the reader's own buffers (at least " +
                     std::to_string(kLeastMaxMemory >> 20) + "M)");
  }
  return bytes;
}

// Count sets the upper limit, as from_chars reports a number that does not fit the type. It is
// used with unsigned types, for which a minus sign is an error too, so zero is the only value left
// to refuse by hand.
template <typename Count>
Count ParsePositive(std::string_view option, std::string_view value) {
  Count count = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (error != std::errc() || end != value.data() + value.size() || count == 0) {
    throw UsageError(std::string(option) + ": not a positive whole number " + Quoted(value));
  }
  return count;
}

// What getopt_long returns for each option. Those with a short form use its letter, so that -f and
// --format meet in one case of the switch.
enum Code : int {
  kFormatCode = 'f',
  kHelpCode = 'h',
  // Codes for options with only a long form start above the range of a char, where they cannot
  // clash with a letter or with the ':' and '?' that getopt returns for errors.
  kRawNamesCode = 256,
  kTodayCode,
  kTzCode,
  kSinceCode,
  kUntilCode,
  kDirectionCode,
  kStatsCode,
  kTopCode,
  kJobsCode,
  kForceCode,
  kVersionCode,
  kNameCode,
  kNameRegexCode,
  kLocalCode,
  kUtcCode,
  kNoPagerCode,
  kMergeCode,
  kFollowCode = 'F',
  // Needs a value of its own: counting on from 'F' would give 71, which is the letter 'G'. A new
  // code without a letter belongs after this one or in the run from 256.
  kHoldCode = 512,
  kMaxMemoryCode,
};

// The null flag pointers make getopt_long return the code instead of storing it. The row of zeros
// ends the table and has to stay last.
constexpr option kLongOptions[] = {
    {"format", required_argument, nullptr, kFormatCode},
    {"raw-names", no_argument, nullptr, kRawNamesCode},
    {"today", required_argument, nullptr, kTodayCode},
    {"tz", required_argument, nullptr, kTzCode},
    {"since", required_argument, nullptr, kSinceCode},
    {"until", required_argument, nullptr, kUntilCode},
    {"direction", required_argument, nullptr, kDirectionCode},
    {"stats", no_argument, nullptr, kStatsCode},
    {"top", required_argument, nullptr, kTopCode},
    {"jobs", required_argument, nullptr, kJobsCode},
    {"force", no_argument, nullptr, kForceCode},
    {"help", no_argument, nullptr, kHelpCode},
    {"version", no_argument, nullptr, kVersionCode},
    {"name", required_argument, nullptr, kNameCode},
    {"name-regex", required_argument, nullptr, kNameRegexCode},
    {"local", no_argument, nullptr, kLocalCode},
    {"utc", no_argument, nullptr, kUtcCode},
    {"no-pager", no_argument, nullptr, kNoPagerCode},
    {"merge", no_argument, nullptr, kMergeCode},
    {"follow", no_argument, nullptr, kFollowCode},
    {"hold", required_argument, nullptr, kHoldCode},
    {"max-memory", required_argument, nullptr, kMaxMemoryCode},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

unsigned DefaultJobs() {
  // hardware_concurrency may return 0 when the number is not known; at least one thread is needed.
  return std::max(std::thread::hardware_concurrency(), 1u);
}

// An option given twice takes its last value, except --name and --name-regex, which add up. The
// parsers throw from inside the loop, so the first bad value ends the parsing, even when --help
// follows it.
Options ParseOptions(int argc, char* const argv[]) {
  Options options;
  std::optional<Bound> since;
  std::optional<Bound> until;
  optind = 0;  // glibc's full reset, so that a process may parse more than one command line
  opterr = 0;  // our own messages, one line each
  int code;
  // The leading ':' in the short options makes a missing value come back as ':' and not as '?',
  // which gives it its own message. Of the letters only f takes a value.
  while ((code = getopt_long(argc, argv, ":f:hF", kLongOptions, nullptr)) != -1) {
    // optarg is null for an option that takes no value, and a string_view must not be built from
    // null.
    const std::string_view value = optarg != nullptr ? optarg : "";
    switch (code) {
      case kFormatCode:
        options.format = ParseFormat(value);
        break;
      case kRawNamesCode:
        options.raw_names = true;
        break;
      case kTodayCode:
        options.today = ParseToday(value);
        break;
      case kTzCode:
        // optarg is not null here, because the table marks --tz as requiring a value.
        options.zone = ParseZone(optarg);
        break;
      case kSinceCode:
        since = ParseBound("--since", value, BareDate::kStartOfDay);
        break;
      case kUntilCode:
        until = ParseBound("--until", value, BareDate::kEndOfDay);
        break;
      case kDirectionCode:
        options.direction = ParseDirection(value);
        break;
      case kStatsCode:
        options.stats = true;
        break;
      case kTopCode:
        options.top_names = ParsePositive<std::size_t>("--top", value);
        break;
      case kJobsCode:
        options.jobs = ParsePositive<unsigned>("--jobs", value);
        break;
      case kForceCode:
        options.force = true;
        break;
      case kHelpCode:
        options.help = true;
        break;
      case kVersionCode:
        options.version = true;
        break;
      case kNameCode:
        options.names.emplace_back(value);
        break;
      case kNameRegexCode:
        options.name_regexes.emplace_back(value);
        break;
      case kLocalCode:
        // --local and --utc set the same field, so the later one wins. With neither it stays unset
        // and ShowsLocalTime decides by the format.
        options.time_display = TimeDisplay::kLocal;
        break;
      case kUtcCode:
        options.time_display = TimeDisplay::kUtc;
        break;
      case kNoPagerCode:
        options.pager = false;
        break;
      case kMergeCode:
        options.merge = true;
        break;
      case kFollowCode:
        options.follow = true;
        break;
      case kHoldCode:
        options.hold = ParseHold(value);
        break;
      case kMaxMemoryCode:
        options.max_memory = ParseMemorySize(value);
        break;
      case ':':
        // A value can only be missing at the end of the command line, so the argument just passed
        // is the option itself.
        throw UsageError(std::string(argv[optind - 1]) + ": a value is missing");
      default: {
        // An unknown letter arrives in optopt, so -x is shown as '-x'. For an unknown long option
        // optopt is 0, and the argument is shown as it was typed.
        const std::string shown =
            optopt != 0 ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
        throw UsageError("unknown option " + Quoted(shown) + " (see --help)");
      }
    }
  }
  // The arguments left over are the inputs, in the order given, which is the order they are read
  // in without --merge.
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
  // Returns before the checks below, so that --help and --version work without a file. The bounds
  // and the matcher are then left unset.
  if (options.help || options.version) return options;
  if (options.files.empty()) throw UsageError("no input file (give - to read standard input)");
  // From here on the date, the zone and the name lists are final, so "--since yesterday --tz
  // MSK-3" means the same in either order.
  options.since = ResolveBound(since, BareDate::kStartOfDay, options);
  options.until = ResolveBound(until, BareDate::kEndOfDay, options);
  options.name_matcher = MakeNameMatcher(options);
  if (options.follow && options.stats) {
    throw UsageError("--stats cannot go with --follow: a summary needs the input's end");
  }
  if (options.follow && options.merge) {
    throw UsageError("--merge cannot go with --follow, which takes one file");
  }
  // Covers an input list of two or more; an empty one was refused above. "-" counts as one file.
  if (options.follow && options.files.size() != 1) {
    throw UsageError("--follow takes one file (or - for standard input)");
  }
  // Compared only after resolving, when both are plain seconds, so a relative bound can be checked
  // against an absolute one. Equal bounds are allowed and leave one second, as both ends are
  // inclusive.
  if (options.since && options.until && *options.since > *options.until) {
    throw UsageError("--since lies after --until");
  }
  return options;
}

// An explicit --format wins even on a terminal.
Format ChosenFormat(const Options& options, bool stdout_is_terminal) {
  if (options.format) return *options.format;
  return stdout_is_terminal ? Format::kTable : Format::kTsv;
}

// Expects the format that ChosenFormat settled on: without --local or --utc, a table shows local
// time and the other formats UTC.
bool ShowsLocalTime(const Options& options, Format format) {
  if (options.time_display) return *options.time_display == TimeDisplay::kLocal;
  return format == Format::kTable;
}

std::string_view HelpText() {
  return R"(Usage: kelpalog [OPTIONS] FILE...
Prints the items of Kelpa (Russian edition) mail logs, one per line. FILE - reads standard input.
Files and standard input compressed with gzip, xz, zstd or bzip2 are read decompressed: they are
recognised by their first bytes, not by their names.

Output:
  -f, --format FORMAT  table  aligned columns (the default when standard output is a terminal)
                       tsv    tab-separated with a header row (the default otherwise);
                              tab, line feed, carriage return and backslash in names
                              are written as \t \n \r \\
                       csv    RFC 4180 quoting, a header row
                       jsonl  one JSON object per item (for lnav: see the README)
      --raw-names      keep names as their CP866 bytes instead of converting to UTF-8
                       (bytes from 0x80 up appear as \u00XX in JSON and \xXX in CSV)
      --stats          print a summary instead of the items: items per direction, the
                       first and last time, items per day in and out, the most frequent
                       names (JSON with jsonl). Memory: under 3 MiB, plus 42 bytes and
                       the name's length per distinct name, plus 64 bytes per day
      --top N          how many names --stats lists (default 10)
      --no-pager       on a terminal, do not page the output. Otherwise an output longer
                       than the screen goes through $PAGER, or less -FRSX when PAGER is
                       unset (PAGER set empty: no pager); pipes and files are never paged

Time:
      --local          show times in the zone the stamps were written in (--tz), with
                       the offset: 2026-01-02T16:43:42+03:00 (the table's default)
      --utc            show times in UTC: 2026-01-02T13:43:42Z (the default of csv, tsv,
                       jsonl); time_seconds is the same either way
      --today YYYY-MM-DD  the date the stamps' missing year is inferred from (default:
                          the system's date, read once): a stamp of a later month than
                          today's month belongs to the year before
      --tz VALUE          the zone the stamps were written in, as three letters and an
                          hour offset west of UTC, with three more letters for the fixed
                          daylight-saving rule: UTC0, MSK-3, EST5EDT (default: TZ when it
                          has this shape, else the system's zone)

Filters (an item passes when it passes all that are given):
      --since WHEN     items at or after WHEN
      --until WHEN     items at or before WHEN (a bare date or day: up to its end)
                       WHEN is YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss], UTC unless it ends
                       with Z or an offset such as +03:00; or today, yesterday (days of
                       the --tz zone), -30m, -3h, -7d (before now; with --today, before
                       the end of that day). Items without a stamp are dropped
      --direction in|out
      --name TEXT      names holding TEXT, in any case (Cyrillic too, Ё/ё included);
                       given several times, names holding any of them
      --name-regex RE  names matching the PCRE2 regular expression RE, in UTF-8
                       ((?i) for any case); given several times, any of them

Input:
  -F, --follow         after the file's text, go on reading as it grows, as tail -F
                       does: a rotated log (renamed, or copied and truncated) is
                       followed on, with a line on standard error; ends on Ctrl-C,
                       SIGTERM, or when the output's reader goes away. One file only
      --hold SECONDS   --follow: how long a record whose end has not come yet is held
                       back before it is taken as it stands (default 2)
      --force          read a file even when it does not look like this log
      --jobs N         threads that walk a large file (default: one per processor); the
                       output is the same for every N, and --stats walks on one
      --max-memory SIZE  the most memory the reader takes (default 256M; a number
                         with K, M or G, at least 32M). A record that reads further
                         ahead than its window may hold (crafted text, never a real
                         log) ends the file's reading: the items before it are
                         written, then a message, and the exit status is 2
      --merge          the items of all the files in time order (a log and its rotated
                       predecessors, in any order): a stable merge by time, in which an
                       item without a stamp stays right after the item before it in its
                       file; without it the files are read one after another
  -h, --help           show this help
      --version        show the version

Fields (CSV and TSV columns, JSON keys):
  time           ISO 8601, e.g. 2025-12-31T20:58:10Z (empty or null without a stamp)
  time_seconds   the same instant in seconds since 1970-01-01 UTC
  direction      in or out
  name           the correspondent
  left_number    the number before the slash
  right_number   the number after the slash
  clock          the record's H:MM:SS clock
  clock_seconds  the same clock in seconds
  c_number       the number after the record's C
The table shows time as YYYY-MM-DD hh:mm:ss, with the offset unless --utc is given.

A log's text ends at its first NUL byte; kelpalog reads each NUL-free stretch of a file as
a text of its own and says on standard error which runs of NUL bytes it skipped.

Exit status: 0 when all went well, 1 when a file was refused as not being this log,
2 for a bad option, or a file that cannot be read, is a damaged archive (the items
decoded before the damage are written) or needs more than --max-memory.

Examples:
  kelpalog mail.log
  kelpalog mail.log.1.gz mail.log
  kelpalog --today 2026-01-05 --tz MSK-3 --format jsonl mail.log | jq .name
  kelpalog --format csv --direction in --since 2025-12-31 mail.log > incoming.csv
  kelpalog --stats --top 5 mail.log old/*.log
  kelpalog --follow --direction in mail.log
  kelpalog --merge mail.log mail.log.1 mail.log.2
  kelpalog --name ёлкина --name petrova --since yesterday mail.log
  kelpalog --name-regex '^ООО ' --since -7d --local mail.log
  kelpalog --stats --top 5 mail.log old/*.log.xz
  zcat mail.log.gz | kelpalog -
)";
}

std::string_view VersionText() {
  return "kelpalog " KELPALOG_VERSION "\n";
}

}  // namespace kelpalog
