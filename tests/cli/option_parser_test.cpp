// The command line as people type it: what the options settle to, and the one-line message of a
// command line that cannot be taken.

#include "cli/program/option_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/settings/format_choice.h"
#include "cli/time/iso_time.h"

namespace kelpalog {
namespace {

// Each test walks a table of cases. Parse turns a case's words into the argc and argv that a
// program's main gets, and hands them to ParseOptions. ErrorOf goes through Parse too, and gives
// back the message of the UsageError it throws, so a refusal can be compared as a string. The
// colour test needs no command line: it fills in Options itself and asks UsesColor.
Options Parse(std::vector<std::string> words) {
  // This must come before the pointers are taken: argv points into the strings of words, and an
  // insertion would move them.
  words.insert(words.begin(), "kelpalog");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  // The closing null is not counted in argc: for -n0 x, argc is 3 and argv holds 4 pointers.
  argv.push_back(nullptr);
  return ParseOptions(static_cast<int>(words.size()), argv.data());
}

std::string Joined(const std::vector<std::string>& words) {
  std::string joined;
  for (const std::string& word : words) joined += (joined.empty() ? "" : " ") + word;
  return joined;
}

// Only UsageError is caught, so any other exception fails the test. A command line that is taken
// gives "(accepted)", which matches no expected message.
std::string ErrorOf(const std::vector<std::string>& words) {
  try {
    Parse(words);
  } catch (const UsageError& error) {
    return error.what();
  }
  return "(accepted)";
}

TEST(OptionParser, RefusesWithAMessageThatHelps) {
  struct Case {
    std::vector<std::string> words;
    std::string message;
  };
  const Case cases[] = {
      {{"-f", "mail.log"},
       "-f: unknown format 'mail.log' (expected table, tsv, csv or jsonl); did you mean -F, "
       "--follow?"},
      {{"--format", "mail.log", "x"},
       "--format: unknown format 'mail.log' (expected table, tsv, csv or jsonl)"},
      {{"--fo", "csv", "x"}, "ambiguous option '--fo' (could be --format, --force, --follow)"},
      {{"--fo=csv", "x"}, "ambiguous option '--fo=csv' (could be --format, --force, --follow)"},
      {{"--nosuch", "x"}, "unknown option '--nosuch' (see --help)"},
      {{"--jobs", "999999", "x"}, "--jobs: 999999 threads is too many (1 to 64)"},
      {{"--jobs", "99999999999999999999", "x"},
       "--jobs: not a positive whole number '99999999999999999999'"},
      {{"--jobs", "0", "x"}, "--jobs: not a positive whole number '0'"},
      {{"-n", "ten", "x"},
       "--lines: not a count of items 'ten' (expected N for the last N, +K to start at the K-th, "
       "or all)"},
      {{"-n", "-3", "x"},
       "--lines: not a count of items '-3' (expected N for the last N, +K to start at the K-th, "
       "or all)"},
      {{"--stats", "-n", "3", "x"}, "--lines cannot go with --stats"},
      {{"--color", "yes", "x"}, "--color: unknown value 'yes' (expected auto, always or never)"},
      {{"--follow", "-"},
       "--follow reads a file as it grows, and standard input is no file: without --follow it is "
       "read as it comes, to its end"},
      {{"-F", "a.log", "-"},
       "--follow reads a file as it grows, and standard input is no file: without --follow it is "
       "read as it comes, to its end"},
      {{"-F", "--merge", "a.log", "b.log"},
       "--merge cannot go with --follow, which shows each file's items as they come, labelled "
       "with its name"},
      {{"--grep", "(a", "x"}, "--grep: '(a' at offset 2: missing closing parenthesis"},
      {{"--all-lines", "--name", "a", "x"},
       "--all-lines cannot go with --name, which picks items (--since, --until and --grep pick "
       "lines)"},
      {{"--all-lines", "-n", "3", "x"},
       "--all-lines cannot go with -n, which picks items (--since, --until and --grep pick "
       "lines)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.words));
    EXPECT_EQ(ErrorOf(c.words), c.message);
  }
}

// Only the options that have a short form show one: no long option's code is taken for a letter.
TEST(OptionParser, ShortFormsAreTheShortOptionsOnly) {
  std::string shorts;
  for (const OptionSpec& spec : OptionSpecs()) {
    if (spec.short_name != '\0')
      shorts += std::string(spec.long_name) + "=" + spec.short_name + " ";
  }
  EXPECT_EQ(shorts, "format=f help=h lines=n ");
}

TEST(OptionParser, TakesCountsAsTailDoes) {
  struct Case {
    std::vector<std::string> words;
    // No value means no limit to the last items, which differs from 0: -n0 asks for none of them.
    std::optional<std::uint64_t> last;
    // Counted from 1, so 1 leaves nothing out at the start.
    std::uint64_t first;
    bool waits;
  };
  const Case cases[] = {
      {{"x"}, std::nullopt, 1, false},    // everything, as without -n
      {{"--follow", "x"}, 10, 1, false},  // tail's default
      {{"-F", "x"}, 10, 1, true},         // and waits for the file
      {{"-F", "-n", "3", "x"}, 3, 1, true},
      {{"--follow", "-n", "+1", "x"}, std::nullopt, 1, false},
      {{"--follow", "--lines", "all", "x"}, std::nullopt, 1, false},
      {{"--lines=+0", "x"}, std::nullopt, 1, false},  // +0 is +1, as for tail
      {{"-n", "+25", "x"}, std::nullopt, 25, false},
      {{"-n0", "x"}, 0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Joined(c.words));
    const Options options = Parse(c.words);
    EXPECT_EQ(options.last_items, c.last);
    EXPECT_EQ(options.first_item, c.first);
    EXPECT_EQ(options.wait_for_file, c.waits);
  }
  // The default number of threads must keep to the limit that --jobs is held to.
  EXPECT_LE(DefaultJobs(), kMostJobs);
}

TEST(OptionParser, ColoursOnlyTheTableAndOnlyWhereWanted) {
  struct Case {
    ColorWhen when;
    Format format;
    bool terminal_shows_colors;
    // Null stands for an unset NO_COLOR, which is not the same case as one set to the empty
    // string.
    const char* no_color;
    bool expected;
  };
  // The format decides first: anything but the table stays plain, even with kAlways. Then kAlways
  // and kNever settle it alone, and only kAuto looks at the terminal and NO_COLOR.
  const Case cases[] = {
      {ColorWhen::kAuto, Format::kTable, true, nullptr, true},
      {ColorWhen::kAuto, Format::kTable, true, "", true},  // NO_COLOR set empty counts as unset
      {ColorWhen::kAuto, Format::kTable, true, "1", false},
      {ColorWhen::kAuto, Format::kTable, false, nullptr, false},  // a pipe, or TERM=dumb
      {ColorWhen::kAlways, Format::kTable, false, "1", true},     // asked for in so many words
      {ColorWhen::kNever, Format::kTable, true, nullptr, false},
      {ColorWhen::kAlways, Format::kCsv, true, nullptr, false},  // data formats stay plain
      {ColorWhen::kAuto, Format::kJsonl, true, nullptr, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.when) << " " << int(c.format) << " " << c.terminal_shows_colors << " "
                 << (c.no_color ? c.no_color : "(unset)"));
    // The format goes to UsesColor as an argument of its own, so options.format keeps its default
    // here.
    Options options;
    options.color = c.when;
    EXPECT_EQ(UsesColor(options, c.format, c.terminal_shows_colors, c.no_color), c.expected);
  }
}

// A typed time without an offset is a wall clock of the --tz zone, as the times shown are; one
// with Z or an offset is the instant it names. A time the zone's clocks skip or repeat is read
// with the offset before the change, as the stamps are.
TEST(OptionParser, ReadsTypedTimesOnTheClocksOfTheZone) {
  struct Case {
    const char* zone;
    const char* typed;            // given to --since and to --until
    const char* since;            // as UTC
    const char* until = nullptr;  // where it is not `since`: a day's last second
  };
  const Case cases[] = {
      {"Europe/Moscow", "2027-01-02T09:00", "2027-01-02T06:00:00Z"},
      {"Europe/Moscow", "2027-01-02 09:00:30", "2027-01-02T06:00:30Z"},
      {"Europe/Moscow", "2027-01-02T09:00Z", "2027-01-02T09:00:00Z"},
      {"Europe/Moscow", "2027-01-02T09:00+05:00", "2027-01-02T04:00:00Z"},
      {"Europe/Moscow", "2027-01-02", "2027-01-01T21:00:00Z", "2027-01-02T20:59:59Z"},
      // New York springs forward at 02:00 on 8 March 2026 and falls back at 02:00 on 1 November.
      {"America/New_York", "2026-03-08T01:59:59", "2026-03-08T06:59:59Z"},
      {"America/New_York", "2026-03-08T02:30", "2026-03-08T07:30:00Z"},  // skipped: 03:30 EDT
      {"America/New_York", "2026-03-08T03:00", "2026-03-08T07:00:00Z"},
      {"America/New_York", "2026-03-08", "2026-03-08T05:00:00Z", "2026-03-09T03:59:59Z"},
      {"America/New_York", "2026-11-01T00:59:59", "2026-11-01T04:59:59Z"},
      {"America/New_York", "2026-11-01T01:30", "2026-11-01T05:30:00Z"},  // repeated: the first
      {"America/New_York", "2026-11-01T01:30-05:00", "2026-11-01T06:30:00Z"},  // the second
      {"America/New_York", "2026-11-01T02:00", "2026-11-01T07:00:00Z"},
      {"UTC", "2027-01-02T09:00", "2027-01-02T09:00:00Z"},
      {"UTC", "2027-01-02T09:00+03:00", "2027-01-02T06:00:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.zone) + " " + c.typed);
    const Options options = Parse({"--tz", c.zone, "--since", c.typed, "--until", c.typed, "x"});
    EXPECT_EQ(options.since, ParseIsoInstant(c.since));
    EXPECT_EQ(options.until, ParseIsoInstant(c.until ? c.until : c.since));
  }
  // --utc changes the times shown, not those typed; --tz may come after them.
  EXPECT_EQ(Parse({"--since", "2027-01-02T09:00", "--utc", "--tz", "Europe/Moscow", "x"}).since,
            ParseIsoInstant("2027-01-02T06:00:00Z"));
  // The plug-in's reading, whose core counts seconds in 32 bits: times beyond them stay in order.
  const std::pair<const char*, const char*> plugin_cases[] = {
      {"2027-01-02T09:00", "2027-01-02T06:00:00Z"},
      {"2040-01-01T03:00", "2040-01-01T00:00:00Z"},
      {"1900-01-01T03:00", "1900-01-01T00:00:00Z"},
  };
  for (const auto& [typed, instant] : plugin_cases) {
    SCOPED_TRACE(typed);
    EXPECT_EQ(Parse({"--as-plugin", "--tz", "MSK-3", "--since", typed, "x"}).since,
              ParseIsoInstant(instant));
  }
}

}  // namespace
}  // namespace kelpalog
