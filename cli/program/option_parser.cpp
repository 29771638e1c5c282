#include "cli/program/option_parser.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <variant>

#include "cli/filter/name_match.h"
#include "cli/time/relative_time.h"
#include "timeconv/zone_settings.h"

namespace kelpalog {
namespace {

// The earliest and latest --today the year inference and the 32-bit calendar seconds allow.
constexpr int kFirstYear = 1971;
constexpr int kLastYear = 2037;

std::string Quoted(std::string_view value) {
  return "'" + std::string(value) + "'";
}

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
  if (date->year < kFirstYear || date->year > kLastYear) {
    throw UsageError("--today: year out of range in " + Quoted(value) + " (" +
                     std::to_string(kFirstYear) + " to " + std::to_string(kLastYear) + ")");
  }
  return *date;
}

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

Bound ParseBound(std::string_view option, std::string_view value, BareDate bare_date) {
  if (const auto instant = ParseIsoInstant(value, bare_date)) return *instant;
  if (const auto relative = ParseRelativeWhen(value)) return *relative;
  throw UsageError(std::string(option) + ": not an ISO 8601 date or date-time " + Quoted(value) +
                   " (expected YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss][Z|+hh:mm], or today, "
                   "yesterday, -30m, -3h, -7d)");
}

std::optional<UnixSeconds> ResolveBound(const std::optional<Bound>& bound, BareDate bare_date,
                                        const Options& options) {
  if (!bound) return std::nullopt;
  if (const auto* instant = std::get_if<UnixSeconds>(&*bound)) return *instant;
  const UnixSeconds now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  return ResolveWhen(std::get<RelativeWhen>(*bound), bare_date, options.today,
                     options.zone ? *options.zone : kelpa::LoadZoneSettings(), now);
}

// Built here rather than with the settings: the matcher is the filters', and may need PCRE2.
std::shared_ptr<const NameMatcher> MakeNameMatcher(const Options& options) {
  if (options.names.empty() && options.name_regexes.empty()) return nullptr;
  try {
    return std::make_shared<const NameMatcher>(options.names, options.name_regexes);
  } catch (const std::invalid_argument& error) {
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
  const std::size_t point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : value.substr(point + 1);
  unsigned long seconds = 0;
  const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  const bool digits_only =
      std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (whole.empty() || error != std::errc() || end != whole.data() + whole.size() ||
      fraction.size() > 3 || (point != std::string_view::npos && fraction.empty()) ||
      !digits_only || seconds > 86400) {
    throw UsageError("--hold: not a number of seconds " + Quoted(value) +
                     " (expected e.g. 2 or 0.5, at most 86400)");
  }
  unsigned long milliseconds = seconds * 1000;
  unsigned long scale = 100;
  for (const char digit : fraction) {
    milliseconds += static_cast<unsigned long>(digit - '0') * scale;
    scale /= 10;
  }
  return std::chrono::milliseconds(milliseconds);
}

template <typename Count>
Count ParsePositive(std::string_view option, std::string_view value) {
  Count count = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (error != std::errc() || end != value.data() + value.size() || count == 0) {
    throw UsageError(std::string(option) + ": not a positive whole number " + Quoted(value));
  }
  return count;
}

enum Code : int {
  kFormatCode = 'f',
  kHelpCode = 'h',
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
  kHoldCode = 512,
};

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
    {nullptr, 0, nullptr, 0},
};

}  // namespace

Options ParseOptions(int argc, char* const argv[]) {
  Options options;
  std::optional<Bound> since;
  std::optional<Bound> until;
  optind = 0;  // glibc's full reset, so that a process may parse more than one command line
  opterr = 0;  // our own messages, one line each
  int code;
  while ((code = getopt_long(argc, argv, ":f:hF", kLongOptions, nullptr)) != -1) {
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
      case ':':
        throw UsageError(std::string(argv[optind - 1]) + ": a value is missing");
      default: {
        const std::string shown =
            optopt != 0 ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
        throw UsageError("unknown option " + Quoted(shown) + " (see --help)");
      }
    }
  }
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
  if (options.help || options.version) return options;
  if (options.files.empty()) throw UsageError("no input file (give - to read standard input)");
  options.since = ResolveBound(since, BareDate::kStartOfDay, options);
  options.until = ResolveBound(until, BareDate::kEndOfDay, options);
  options.name_matcher = MakeNameMatcher(options);
  if (options.follow && options.stats) {
    throw UsageError("--stats cannot go with --follow: a summary needs the input's end");
  }
  if (options.follow && options.merge) {
    throw UsageError("--merge cannot go with --follow, which takes one file");
  }
  if (options.follow && options.files.size() != 1) {
    throw UsageError("--follow takes one file (or - for standard input)");
  }
  if (options.since && options.until && *options.since > *options.until) {
    throw UsageError("--since lies after --until");
  }
  return options;
}

}  // namespace kelpalog
