#include "cli/program/option_parser.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>
#include <variant>

#include "cli/filter/name_match.h"
#include "cli/filter/record_grep.h"
#include "cli/program/nearest_word.h"
#include "cli/time/relative_time.h"
#include "cli/time/zone_lookup.h"
#include "timeconv/zone_settings.h"

namespace kelpalog {
namespace {

// The earliest and latest --today the year inference and the 32-bit calendar seconds allow.
constexpr int kFirstYear = 1971;
// Signed 32-bit seconds run out in January 2038, so 2037 is the last whole year they cover.
constexpr int kLastYear = 2037;

std::string Quoted(std::string_view value) {
  return "'" + std::string(value) + "'";
}

// "; did you mean jsonl?" when one of `words` is near `value`, else nothing.
std::string DidYouMean(std::string_view value, std::span<const std::string_view> words) {
  const std::string_view nearest = NearestWord(value, words);
  return nearest.empty() ? std::string() : "; did you mean " + std::string(nearest) + "?";
}

// `short_form`: given as -f, which tail's users type for following a file.
Format ParseFormat(std::string_view value, bool short_form) {
  if (value == "table") return Format::kTable;
  if (value == "tsv") return Format::kTsv;
  if (value == "csv") return Format::kCsv;
  if (value == "jsonl") return Format::kJsonl;
  constexpr std::string_view kFormats[] = {"table", "tsv", "csv", "jsonl"};
  throw UsageError(std::string(short_form ? "-f" : "--format") + ": unknown format " +
                   Quoted(value) + " (expected table, tsv, csv or jsonl" +
                   DidYouMean(value, kFormats) + ")" +
                   (short_form ? "; did you mean -F, --follow?" : ""));
}

ColorWhen ParseColor(std::string_view value) {
  if (value == "auto") return ColorWhen::kAuto;
  if (value == "always") return ColorWhen::kAlways;
  if (value == "never") return ColorWhen::kNever;
  constexpr std::string_view kWhens[] = {"auto", "always", "never"};
  throw UsageError("--color: unknown value " + Quoted(value) + " (expected auto, always or never" +
                   DidYouMean(value, kWhens) + ")");
}

kelpa::DateParts ParseToday(std::string_view value) {
  const auto date = ParseIsoDate(value);
  if (!date)
    throw UsageError("--today: not a valid date " + Quoted(value) + " (expected YYYY-MM-DD)");
  // Both ends are allowed: 1971 and 2037 pass, 1970 and 2038 are refused. A value that is no date
  // at all has already failed above with a message of its own.
  if (date->year < kFirstYear || date->year > kLastYear) {
    throw UsageError("--today: year out of range in " + Quoted(value) + " (" +
                     std::to_string(kFirstYear) + " to " + std::to_string(kLastYear) + ")");
  }
  return *date;
}

// --as-plugin: the plug-in's shapes.
kelpa::ZoneSettings ParsePluginZone(const std::string& value) {
  kelpa::ZoneSettings zone;
  // The number counts hours west of UTC, so its sign is the reverse of an ISO offset: MSK-3 is
  // three hours ahead of UTC, EST5EDT five behind.
  if (!kelpa::ZoneSettingsFromTz(value.c_str(), zone)) {
    throw UsageError("--tz: unsupported value " + Quoted(value) +
                     " with --as-plugin (expected the plug-in's shape: three letters and an hour "
                     "offset west of UTC, like UTC0, MSK-3 or EST5EDT)");
  }
  return zone;
}

// The zone of the stamps, for the reading asked for.
void SettleZone(const std::optional<std::string>& tz, Options& options) {
  if (options.as_plugin) {
    if (tz) options.zone = ParsePluginZone(*tz);
    options.time_zone = PluginZone(options.zone ? *options.zone : kelpa::LoadZoneSettings());
    return;
  }
  options.zone_named = tz.has_value();
  ZoneLookup lookup = tz ? LookUpZone(*tz) : SystemZone();
  if (!lookup.zone) throw UsageError("--tz: " + Quoted(*tz) + " is " + lookup.problem);
  options.time_zone = std::move(lookup.zone);
  options.zone_note = std::move(lookup.hint);
}

// A bound as given: an instant, or one relative to now that is settled once --today and --tz
// are known, whatever their place on the command line.
using Bound = std::variant<UnixSeconds, RelativeWhen>;

Bound ParseBound(std::string_view option, std::string_view value) {
  // A bare date, or a time without an offset, is the stamps' zone's, settled with it.
  if (const auto relative = ParseRelativeWhen(value)) return *relative;
  if (const auto instant = ParseIsoInstant(value)) return *instant;
  throw UsageError(std::string(option) + ": not an ISO 8601 date or date-time " + Quoted(value) +
                   " (expected YYYY-MM-DD or YYYY-MM-DDThh:mm[:ss][Z|+hh:mm], or today, "
                   "yesterday, -30m, -3h, -7d)");
}

// No bound stays no bound, and an instant passes through unchanged. A relative one reads
// options.today and dereferences options.time_zone, so SettleZone must have run before.
// ParseOptions has to pass the same `bare_date` here as it gave ParseBound.
std::optional<UnixSeconds> ResolveBound(const std::optional<Bound>& bound, BareDate bare_date,
                                        const Options& options) {
  if (!bound) return std::nullopt;
  if (const auto* instant = std::get_if<UnixSeconds>(&*bound)) return *instant;
  const UnixSeconds now = std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  return ResolveWhen(std::get<RelativeWhen>(*bound), bare_date, options.today, *options.time_zone,
                     now);
}

// Built here rather than with the settings: the matcher is the filters', and may need PCRE2.
std::shared_ptr<const NameMatcher> MakeNameMatcher(const Options& options) {
  // Null when neither --name nor --name-regex was given, so whoever uses the matcher has to test
  // for it.
  if (options.names.empty() && options.name_regexes.empty()) return nullptr;
  try {
    return std::make_shared<const NameMatcher>(options.names, options.name_regexes);
  } catch (const std::invalid_argument& error) {
    // std::invalid_argument is a logic_error and UsageError a runtime_error: without this change
    // of type, a handler for bad command lines would not catch a bad pattern.
    throw UsageError(error.what());
  }
}

std::shared_ptr<const RecordGrep> MakeRecordGrep(const Options& options) {
  if (options.greps.empty()) return nullptr;
  try {
    return std::make_shared<const RecordGrep>(options.greps);
  } catch (const std::invalid_argument& error) {
    throw UsageError(error.what());
  }
}

// The separators spreadsheets split CSV on: the comma, and the semicolon where the comma is the
// decimal mark.
char ParseCsvSeparator(std::string_view value) {
  if (value == "," || value == ";") return value.front();
  throw UsageError("--csv-separator: unknown separator " + Quoted(value) +
                   " (expected , or ;, quoted for the shell: --csv-separator ';')");
}

DirectionFilter ParseDirection(std::string_view value) {
  if (value == "in") return DirectionFilter::kIn;
  if (value == "out") return DirectionFilter::kOut;
  constexpr std::string_view kDirections[] = {"in", "out"};
  throw UsageError("--direction: unknown direction " + Quoted(value) + " (expected in or out" +
                   DidYouMean(value, kDirections) + ")");
}

// Seconds, with up to three decimals: 2, 0.5, 0.05.
std::chrono::milliseconds ParseHold(std::string_view value) {
  // Without a point, `whole` is the entire value, since substr takes npos as "to the end".
  const std::size_t point = value.find('.');
  const std::string_view whole = value.substr(0, point);
  const std::string_view fraction = point == std::string_view::npos ? "" : value.substr(point + 1);
  unsigned long seconds = 0;
  const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  const bool digits_only =
      std::all_of(fraction.begin(), fraction.end(), [](char c) { return c >= '0' && c <= '9'; });
  // Both sides of a point need digits, so \".5\" and \"2.\" are refused, as is \"1.2345\" with its
  // four decimals. from_chars takes no minus sign for an unsigned type, which rules out negative
  // times.
  if (whole.empty() || error != std::errc() || end != whole.data() + whole.size() ||
      fraction.size() > 3 || (point != std::string_view::npos && fraction.empty()) ||
      !digits_only || seconds > 86400) {
    throw UsageError("--hold: not a number of seconds " + Quoted(value) +
                     " (expected e.g. 2 or 0.5, at most 86400)");
  }
  // The first decimal counts hundreds of milliseconds, the next tens, then ones: 0.05 gives 0 *
  // 100 + 5 * 10 = 50. The bound on `seconds` checked above keeps the product within 32 bits, the
  // size of unsigned long on Windows.
  unsigned long milliseconds = seconds * 1000;
  unsigned long scale = 100;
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
  // from_chars sets `end` behind the digits even when the number is too large, so the suffix can
  // be cut off before the error is looked at.
  std::string_view suffix(end, static_cast<std::size_t>(value.data() + value.size() - end));
  // MiB becomes M here, so the tests below need only the single letters.
  if (suffix.size() == 3 && suffix.substr(1) == "iB") suffix.remove_suffix(2);
  unsigned shift = 0;
  if (suffix == "K" || suffix == "k") {
    shift = 10;
  } else if (suffix == "M" || suffix == "m") {
    shift = 20;
  } else if (suffix == "G" || suffix == "g") {
    shift = 30;
  }
  // Comparing with the maximum shifted right finds an overflow before the left shift could drop
  // bits. With a 64-bit size_t, 17179869183G still fits and 17179869184G does not.
  if (error == std::errc::result_out_of_range ||
      (error == std::errc() && number > (std::numeric_limits<std::size_t>::max() >> shift))) {
    throw UsageError("--max-memory: " + Quoted(value) + " is more than this system can address");
  }
  // A shift of 0 with a suffix left over means that the suffix was not one of the known letters,
  // as in 10X.
  if (error != std::errc() || (!suffix.empty() && shift == 0)) {
    throw UsageError("--max-memory: not a size " + Quoted(value) +
                     " (expected bytes, or a number with K, M or G, like 256M)");
  }
  // 256M becomes 256 << 20, or 268435456 bytes.
  const std::size_t bytes = static_cast<std::size_t>(number) << shift;
  if (bytes < kLeastMaxMemory) {
    throw UsageError("--max-memory: " + Quoted(value) +
                     " leaves too little for the reader's own buffers (at least " +
                     std::to_string(kLeastMaxMemory >> 20) + "M)");
  }
  return bytes;
}

// The type asked for sets the upper limit: a number too large for Count gets the same message as
// 0, an empty value or trailing text like \"12x\".
template <typename Count>
Count ParsePositive(std::string_view option, std::string_view value) {
  Count count = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (error != std::errc() || end != value.data() + value.size() || count == 0) {
    throw UsageError(std::string(option) + ": not a positive whole number " + Quoted(value));
  }
  return count;
}

// -n as tail takes it: N (the last N items), +K (from the K-th on), or all.
void ParseLines(std::string_view value, Options& options) {
  // Both fields are reset first so that the last -n wins whole: after `-n 5 -n +3` no limit of 5
  // is left over. They are also the values that \"all\" stands for.
  options.last_items.reset();
  options.first_item = 1;
  if (value == "all") return;
  const bool from = !value.empty() && value.front() == '+';
  const std::string_view digits = from ? value.substr(1) : value;
  std::uint64_t count = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    throw UsageError("--lines: not a count of items " + Quoted(value) +
                     " (expected N for the last N, +K to start at the K-th, or all)");
  }
  if (from) {
    // Items count from 1, so +0 means the same as +1. A plain 0 is kept as it is and asks for no
    // last items.
    options.first_item = std::max<std::uint64_t>(count, 1);
  } else {
    options.last_items = count;
  }
}

// --all-lines prints lines, which --since, --until and --grep pick; what picks items does not
// go with it.
void RefuseWithAllLines(const Options& options, bool lines_given) {
  const char* other = !options.report_file.empty()                 ? "--report"
                      : options.stats                              ? "--stats"
                      : options.direction != DirectionFilter::kAny ? "--direction"
                      : !options.names.empty()                     ? "--name"
                      : !options.name_regexes.empty()              ? "--name-regex"
                      : lines_given                                ? "-n"
                                                                   : nullptr;
  if (other != nullptr) {
    throw UsageError(std::string("--all-lines cannot go with ") + other +
                     ", which picks items (--since, --until and --grep pick lines)");
  }
}

// --top: a count, or all as -n takes it.
std::size_t ParseTop(std::string_view value) {
  if (value == "all") return std::numeric_limits<std::size_t>::max();
  std::size_t count = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), count);
  if (error != std::errc() || end != value.data() + value.size() || count == 0) {
    throw UsageError("--top: not a positive whole number or all " + Quoted(value));
  }
  return count;
}

unsigned ParseJobs(std::string_view value) {
  // Read in a wider type than the result, so that a count beyond unsigned is still reported as too
  // many and not cut down by the cast.
  const auto jobs = ParsePositive<unsigned long long>("--jobs", value);
  if (jobs > kMostJobs) {
    throw UsageError("--jobs: " + std::string(value) + " threads is too many (1 to " +
                     std::to_string(kMostJobs) + ")");
  }
  return static_cast<unsigned>(jobs);
}

// Each option's code as getopt_long returns it: a short option's own letter, and for every
// other option a code past the byte range, where no letter can stand (a code given out after a
// letter would be the next letter).
enum Code : int {
  kFormatCode = 'f',
  kHelpCode = 'h',
  kFollowAndWaitCode = 'F',
  kLinesCode = 'n',
  kFirstLongOnlyCode = 256,
  kRawNamesCode = kFirstLongOnlyCode,
  kBomCode,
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
  kAsPluginCode,
  kHoldCode,
  kFollowCode,
  kColorCode,
  kMaxMemoryCode,
  kGrepCode,
  kVerboseCode,
  kInOrderCode,
  kCsvSeparatorCode,
  kExcelCode,
  kReportCode,
  kAllLinesCode,
};

// The short options, each with its letter's code; ':' first for getopt to tell a missing value.
constexpr char kShortOptions[] = ":f:hFn:";

constexpr option kLongOptions[] = {
    {"format", required_argument, nullptr, kFormatCode},
    {"raw-names", no_argument, nullptr, kRawNamesCode},
    {"bom", no_argument, nullptr, kBomCode},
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
    {"as-plugin", no_argument, nullptr, kAsPluginCode},
    {"follow", no_argument, nullptr, kFollowCode},
    {"hold", required_argument, nullptr, kHoldCode},
    {"lines", required_argument, nullptr, kLinesCode},
    {"color", required_argument, nullptr, kColorCode},
    {"max-memory", required_argument, nullptr, kMaxMemoryCode},
    {"grep", required_argument, nullptr, kGrepCode},
    {"verbose", no_argument, nullptr, kVerboseCode},
    {"in-order", no_argument, nullptr, kInOrderCode},
    {"csv-separator", required_argument, nullptr, kCsvSeparatorCode},
    {"excel", no_argument, nullptr, kExcelCode},
    {"report", required_argument, nullptr, kReportCode},
    {"all-lines", no_argument, nullptr, kAllLinesCode},
    {nullptr, 0, nullptr, 0},
};

// Every long option's code is a short option's letter or one of its own past the byte range, and
// no two options share one.
static_assert([] {
  for (const option& entry : kLongOptions) {
    if (entry.name == nullptr) continue;
    const bool short_letter = entry.val < kFirstLongOnlyCode &&
                              std::string_view(kShortOptions).find(static_cast<char>(entry.val)) !=
                                  std::string_view::npos &&
                              entry.val != ':';
    if (!short_letter && entry.val < kFirstLongOnlyCode) return false;
    for (const option& other : kLongOptions) {
      if (&other != &entry && other.name != nullptr && other.val == entry.val) return false;
    }
  }
  return true;
}());

// getopt_long calls an abbreviation that fits several long options unknown, like a misspelling.
// The long options that `argument` ("--fo" or "--fo=csv") abbreviates, when more than one.
std::string AmbiguityOf(std::string_view argument) {
  if (argument.substr(0, 2) != "--") return {};
  // For \"--fo=csv\" the '=' is at 4, which leaves the 2 characters \"fo\". Without '=' the count
  // is huge and substr stops at the end. \"fo\" fits --format, --force and --follow, listed in the
  // table's order.
  const std::string_view prefix = argument.substr(2, argument.find('=') - 2);
  std::string candidates;
  int count = 0;
  for (const option& known : kLongOptions) {
    if (known.name == nullptr || std::string_view(known.name).substr(0, prefix.size()) != prefix)
      continue;
    candidates += (count++ == 0 ? "--" : ", --") + std::string(known.name);
  }
  return count > 1 ? candidates : std::string();
}

// What an option's value is, for the message when it is missing.
struct ValueWhat {
  int code;
  std::string_view what;
};
constexpr ValueWhat kValueWhats[] = {
    {kFormatCode, "table, tsv, csv or jsonl"},
    {kLinesCode, "a count of items: N for the last N, +K to start at the K-th, or all"},
    {kTodayCode, "a date, YYYY-MM-DD"},
    {kTzCode, "a zone, like Europe/Moscow or MSK-3"},
    {kSinceCode, "a date or a time, like 2026-01-05, 2026-01-05T09:00, today or -3h"},
    {kUntilCode, "a date or a time, like 2026-01-05, 2026-01-05T09:00, today or -3h"},
    {kDirectionCode, "in or out"},
    {kTopCode, "a count of rows, or all"},
    {kReportCode, "the page's file, like report.html"},
    {kJobsCode, "a number of threads, 1 to 64"},
    {kNameCode, "a part of a name"},
    {kNameRegexCode, "a regular expression"},
    {kGrepCode, "a regular expression"},
    {kHoldCode, "seconds, like 2 or 0.5"},
    {kColorCode, "auto, always or never"},
    {kMaxMemoryCode, "a size, like 256M"},
    {kCsvSeparatorCode, ", or ;"},
};

// "--format: a value is missing: table, tsv, csv or jsonl"; -f, which tail's users type for
// following a file, names -F too.
std::string MissingValue(std::string_view shown, int code) {
  std::string message = std::string(shown) + ": a value is missing";
  for (const ValueWhat& entry : kValueWhats) {
    if (entry.code == code) message.append(": ").append(entry.what);
  }
  if (shown == "-f") message += " (to follow a file: -F or --follow)";
  return message;
}

// "--follw" or "--follw=x": the long option it most likely meant, as " (did you mean --follow?)".
std::string NearestOption(std::string_view argument) {
  if (argument.substr(0, 2) != "--") return {};
  const std::string_view given = argument.substr(2, argument.find('=') - 2);
  std::vector<std::string_view> names;
  for (const option& known : kLongOptions) {
    if (known.name != nullptr) names.emplace_back(known.name);
  }
  const std::string_view nearest = NearestWord(given, names);
  return nearest.empty() ? std::string() : " (did you mean --" + std::string(nearest) + "?)";
}

// The values the shell's completion offers after an option: the whole set where it is fixed, a
// few examples for --tz. Each is one that the option's parser accepts.
struct ValueWords {
  std::string_view option;
  std::string_view words;
};
constexpr ValueWords kValueWords[] = {
    {"format", "table tsv csv jsonl"},
    {"direction", "in out"},
    {"tz", "UTC Europe/Moscow MSK-3 EST5EDT"},
    {"color", "auto always never"},
    {"csv-separator", ", ;"},
};

std::string_view ValueWordsOf(std::string_view long_name) {
  for (const ValueWords& entry : kValueWords) {
    if (entry.option == long_name) return entry.words;
  }
  return {};
}

// --excel is CSV with the mark, the semicolon and times a spreadsheet takes for dates; a
// separator given states the spreadsheet's own. The mark and a separator are for CSV only: in
// any other output they would be stray bytes.
void SettleCsvFlavour(bool excel, std::optional<char> separator, Options& options) {
  if (excel) {
    if (options.format && *options.format != Format::kCsv) {
      throw UsageError("--excel writes CSV, and cannot go with another --format");
    }
    options.format = Format::kCsv;
    options.csv = {';', true, true};
  }
  if (separator) {
    if (!options.format) options.format = Format::kCsv;
    if (*options.format != Format::kCsv) {
      throw UsageError("--csv-separator goes with --format csv only");
    }
    options.csv.separator = *separator;
  }
  if (options.csv.bom && options.format != Format::kCsv) {
    throw UsageError("--bom goes with --format csv only");
  }
}

}  // namespace

std::vector<OptionSpec> OptionSpecs() {
  std::vector<OptionSpec> specs;
  for (const option* entry = kLongOptions; entry->name != nullptr; ++entry) {
    const bool takes_value = entry->has_arg == required_argument;
    specs.push_back({entry->name,
                     entry->val < kFirstLongOnlyCode ? static_cast<char>(entry->val) : '\0',
                     takes_value, takes_value ? ValueWordsOf(entry->name) : std::string_view()});
  }
  return specs;
}

Options ParseOptions(int argc, char* const argv[], bool stdin_is_terminal) {
  Options options;
  std::optional<Bound> since;
  std::optional<Bound> until;
  std::optional<std::string> tz;
  bool lines_given = false;
  bool merge_given = false;
  bool jobs_given = false;
  std::optional<char> separator;
  bool excel = false;
  optind = 0;  // glibc's full reset, so that a process may parse more than one command line
  opterr = 0;  // our own messages, one line each
  int code;
  int long_index = -1;
  while ((code = getopt_long(argc, argv, kShortOptions, kLongOptions, &long_index)) != -1) {
    const std::string_view value = optarg != nullptr ? optarg : "";
    const bool short_form = long_index < 0;
    long_index = -1;
    switch (code) {
      case kFormatCode:
        options.format = ParseFormat(value, short_form);
        break;
      case kRawNamesCode:
        options.raw_names = true;
        break;
      case kTodayCode:
        options.today = ParseToday(value);
        break;
      case kTzCode:
        tz = std::string(value);
        break;
      case kSinceCode:
        since = ParseBound("--since", value);
        break;
      case kUntilCode:
        until = ParseBound("--until", value);
        break;
      case kDirectionCode:
        options.direction = ParseDirection(value);
        break;
      case kStatsCode:
        options.stats = true;
        break;
      case kReportCode:
        if (value.empty()) throw UsageError("--report needs a file to write the page to");
        options.report_file = std::string(value);
        break;
      case kTopCode:
        options.top_names = ParseTop(value);
        break;
      case kJobsCode:
        options.jobs = ParseJobs(value);
        jobs_given = true;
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
      case kGrepCode:
        options.greps.emplace_back(value);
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
      case kMergeCode:  // time order is the default: --merge asks for it, after --in-order too
        options.in_order = false;
        merge_given = true;
        break;
      case kInOrderCode:
        options.in_order = true;
        break;
      case kVerboseCode:
        options.verbose = true;
        break;
      case kAsPluginCode:
        options.as_plugin = true;
        break;
      case kBomCode:
        options.csv.bom = true;
        break;
      case kCsvSeparatorCode:
        separator = ParseCsvSeparator(value);
        break;
      case kExcelCode:
        excel = true;
        break;
      case kAllLinesCode:
        options.all_lines = true;
        break;
      case kFollowAndWaitCode:
        options.wait_for_file = true;
        [[fallthrough]];
      case kFollowCode:
        options.follow = true;
        break;
      case kLinesCode:
        ParseLines(value, options);
        lines_given = true;
        break;
      case kColorCode:
        options.color = ParseColor(value);
        break;
      case kHoldCode:
        options.hold = ParseHold(value);
        break;
      case kMaxMemoryCode:
        options.max_memory = ParseMemorySize(value);
        break;
      case ':':
        throw UsageError(MissingValue(argv[optind - 1], optopt));
      default: {
        const std::string shown =
            optopt != 0 ? std::string("-") + char(optopt) : std::string(argv[optind - 1]);
        const std::string candidates = optopt != 0 ? "" : AmbiguityOf(shown);
        if (!candidates.empty()) {
          throw UsageError("ambiguous option " + Quoted(shown) + " (could be " + candidates + ")");
        }
        const std::string nearest = optopt != 0 ? "" : NearestOption(shown);
        throw UsageError("unknown option " + Quoted(shown) +
                         (nearest.empty() ? " (see --help)" : nearest));
      }
    }
  }
  for (int i = optind; i < argc; ++i) options.files.emplace_back(argv[i]);
  if (options.help || options.version) return options;
  // As grep and less do: a pipe or a file on standard input is what is to be read.
  if (options.files.empty() && !stdin_is_terminal) options.files.emplace_back("-");
  if (options.files.empty()) throw UsageError("no input file (give - to read standard input)");
  SettleZone(tz, options);
  options.since = ResolveBound(since, BareDate::kStartOfDay, options);
  options.until = ResolveBound(until, BareDate::kEndOfDay, options);
  options.name_matcher = MakeNameMatcher(options);
  options.record_grep = MakeRecordGrep(options);
  if (options.follow && !options.report_file.empty()) {
    throw UsageError("--report cannot go with --follow: a page needs the input's end");
  }
  if (!options.report_file.empty() && lines_given) {
    throw UsageError("--lines cannot go with --report");
  }
  // The page is written from the tally --stats makes.
  if (!options.report_file.empty()) options.stats = true;
  if (options.stats && !jobs_given) options.jobs = StatsDefaultJobs(options.jobs);
  if (options.follow && options.stats) {
    throw UsageError("--stats cannot go with --follow: a summary needs the input's end");
  }
  if (options.follow && merge_given) {
    throw UsageError(
        "--merge cannot go with --follow, which shows each file's items as they come, labelled "
        "with its name");
  }
  if (options.follow && std::ranges::find(options.files, "-") != options.files.end()) {
    throw UsageError(
        "--follow reads a file as it grows, and standard input is no file: without --follow it "
        "is read as it comes, to its end");
  }
  if (options.follow && !lines_given) options.last_items = 10;  // as tail starts
  if (options.stats && lines_given) throw UsageError("--lines cannot go with --stats");
  if (options.all_lines) RefuseWithAllLines(options, lines_given);
  SettleCsvFlavour(excel, separator, options);
  if (options.since && options.until && *options.since > *options.until) {
    throw UsageError("--since lies after --until");
  }
  return options;
}

}  // namespace kelpalog
