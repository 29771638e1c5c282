/*
 * Builds the text of --help and the line of --version. AssembledHelp joins the pieces held here
 * with those from ThisPlatformHelp, and FieldsHelp writes the part on fields and columns from the
 * field table. HelpText passes the whole through WrappedHelp on its first call and keeps the
 * result for later ones. The order of joining carries meaning, since some pieces end in a heading
 * whose entries the next piece brings. Options, defaults and limits in the literals are typed by
 * hand, so a change to what an option does needs a matching change here.
 */
#include "cli/program/help_text.h"

#include <string>

#include "cli/format/field_table.h"
#include "cli/program/help_wrap.h"
#include "cli/program/platform_help.h"

#ifndef KELPALOG_VERSION
// A build that sets the version must define it as a quoted string literal, because VersionText
// joins it to its neighbours by literal concatenation. Without a definition the line reads
// "kelpalog unknown".
#define KELPALOG_VERSION "unknown"
#endif

namespace kelpalog {

namespace {

// What every build says; the platform's parts go between these pieces.
constexpr std::string_view kUsage =
    R"(Usage: kelpalog [OPTIONS] FILE...
Prints the items of Kelpa (Russian edition) mail logs, one per line.

Examples:
)";

// After the examples: the full list of options, then how the larger tasks go.
constexpr std::string_view kOptions = R"(
Options:
)";

// The line break right after the opening parenthesis is part of the text: it makes the blank line
// that parts this section from the one before. What is said of compressed and re-encoded files
// does not extend to --follow, where ReadInputs opens the file with OpenFollowedInput and reads it
// as it is.
constexpr std::string_view kReadingFiles = R"(
Reading files:
FILE - reads standard input, and so does no FILE when standard input is not a terminal
(kelpalog < mail.log). Files and standard input compressed with gzip, xz, zstd or bzip2 are
read decompressed: they are recognised by their first bytes, not by their names. So is a log
that an editor saved again as UTF-8 or UTF-16: it is read converted back to CP866, with a note.
A copy saved as Windows-1251 (which has no character for the record separator) and a zip
archive are refused.
)";

// Time order by item holds for the plain run only. ReadInputs calls MergeFiles when there are
// several files and none of --follow, --in-order, --stats and --all-lines is given: a summary is
// the same in any order, --all-lines reads whole files in the order InWrittenOrder gives, and
// followed files go to FollowFiles.
constexpr std::string_view kSeveralFiles = R"(
Reading several files:
A log and its rotated predecessors, named in any order and compressed or not, come out as one
log in time order: a stable merge by time, in which an item without a stamp stays right after
the item before it in its file. With --in-order they are read one after another, in the order
named. Then -n N is the last N items of them all, and --stats sums them all up.
)";

// RunCommand keeps the last promise by asking for a pager only when --follow is off. A stop signal
// noticed while items are being written arrives there as ClosedPipe, so such a run ends with
// status 0, not as an error.
constexpr std::string_view kFollowing = R"(
Following:
With -F (or --follow) kelpalog shows a log's last items (-n), then each item as it is
written, as tail -F does: a rotated log is followed on, and a record whose end has not come yet is held back for
--hold seconds. Ctrl-C ends it. Followed items are never paged.
)";

// This retells by task what kOutput says under --excel, --csv-separator and --bom, and the
// apostrophe rule stands again under csv in kRestOfInput. The passages have to be changed
// together, or the help contradicts itself.
constexpr std::string_view kSpreadsheets = R"(
Spreadsheets:
With --excel the CSV suits a spreadsheet whose decimal mark is the comma (Russian Excel,
LibreOffice): fields split by ;, a UTF-8 byte-order mark, each time as 2026-12-29 08:00:00 with
its offset in a column of its own, so that it is taken for a date. --stats --excel gives "who
sent how much" the same way. --csv-separator and --bom set the separator and the mark alone.
A name that begins with = + - or @ gets a leading apostrophe, so that a spreadsheet shows it as
text instead of running it as a formula.
)";

constexpr std::string_view kOutput = R"(
Output:
  -f, --format FORMAT  table, tsv, csv or jsonl (see Formats below); the default is the table
                       when standard output is a terminal, TSV otherwise
      --excel          CSV for a spreadsheet where the comma is the decimal mark
                       (Russian Excel, LibreOffice): --format csv --bom
                       --csv-separator ';', and each time as 2026-12-29 08:00:00,
                       which a spreadsheet takes for a date, with its offset in a
                       utc_offset column after it (--stats: first and last without)
      --csv-separator SEP  , (the default) or ; between CSV fields; alone, it means
                       --format csv. A name holding , ; or " is quoted either way
      --bom            with --format csv, --stats too: a UTF-8 byte-order mark
                       first, so that Excel reads the file as UTF-8 and not in the
                       ANSI code page
      --raw-names      keep names as their CP866 bytes instead of converting to UTF-8
                       (bytes from 0x80 up appear as \u00XX in JSON and \xXX in CSV; on a
                       terminal, the table, TSV and --stats show 0x80 to 0x9F as \xXX)
      --stats          print tables instead of the items: items, in, out and the sums
                       of msgs and kb (messages, kilobytes) in all, per
                       direction, per day (per month over more than 92 days), for the
                       busiest days and the --top correspondents, with first and last
                       times; a bar chart of the days on a terminal. With csv, tsv or
                       jsonl one row per line:
                       table,key,items,in,out,msgs,kb,first,last (tables total, direction, day, month,
                       busiest_day, correspondent). Names that --name takes for one
                       (case, ё as е) are one correspondent, in the spelling of most
                       items; the text ends the list with "and N more". Memory: under
                       3 MiB, plus 90 bytes and the name's length per distinct name,
                       plus 100 bytes per day; names past three eighths of what
                       --max-memory leaves (about 800,000 by default) end the run with
                       a message, no tables and exit status 2
      --top N          how many correspondents and busiest days --stats lists
                       (default 10; all for every one)
      --report FILE    write what --stats tallies as one HTML page to FILE instead:
                       totals, messages and KB per day in and out, items by hour and
                       weekday, the correspondents in a table that sorts, the busiest
                       and silent days, the zone and the reading's notes. The page
                       needs no network or other file; days are the stamps' own
                       unless --utc. A failed run leaves FILE as it was; a FILE
                       that is not an HTML page is never replaced
      --all-lines      every line of the log instead of the items, in time order: its
                       stamp replaced by the true time (a line without one keeps the
                       time before it), its text in UTF-8; a record's two lines carry
                       record_line 1 and 2 and the item's fields. tsv: time,
                       time_seconds, record_line, text, then the item's fields from
                       direction on, without a header (lnav reads it with the format
                       installed as kelpalog_lnav.json); --since, --until and --grep pick
                       lines. Several files are read whole, the one written first first
      --color WHEN     colour the table: auto (on a terminal, unless NO_COLOR is set or
                       TERM=dumb; the default), always, never. Other formats never are
)";

// Ends with the heading "Input:", whose first entry comes from the platform's follow piece. The
// year rule in numbers: in a file last written on 2026-01-03 whose last two stamps are 30 December
// and 2 January, the last stamp takes 2026; the one before it takes 2025, since going from
// December to January within one year would step back over half a year. With --as-plugin only
// today's month counts: in January 2026 a February stamp is of 2025.
constexpr std::string_view kTimeAndFilters = R"(
Time:
      --utc            show times in UTC: 2026-01-02T13:43:42Z. By default every format
                       shows the stamps' own wall clock with its offset:
                       2026-01-02T16:43:42+03:00; time_seconds is the instant either way
      --local          the default: the stamps' wall clock
      --tz VALUE       the zone the stamps were written in: a tz database name
                       (Europe/Moscow, America/New_York, UTC) or a POSIX TZ string
                       (MSK-3, IST-5:30, EST5EDT,M3.2.0,M11.1.0), read whole (default: TZ,
                       else the system's zone)
      --today YYYY-MM-DD  pin the year rule's anchor to the end of that day, and "now" with
                          it. Without it, a file's last stamp (a compressed file's too) takes
                          the latest year that puts it at or before the file's last write (its
                          modification time), and each earlier stamp the year of the one after
                          it, or the one before where the stamps step back over half a year (a
                          year's end); a smaller step back is a clock set back, told once with
                          its offset. -n N and --follow: so from where the reading starts
                          (those after it decide a stamp's year); what --follow reads that was
                          written after its start, standard input and a pipe: each stamp at or
                          before now. Without --tz, a stamp may lie as far past as a zone may
                          be ahead, and a note then names --today
      --as-plugin      read as the plug-in does: its walk (a record whose name begins with
                       В or И is passed over, and a note counts those missing), the year
                       from today's month (a stamp of a later month than today's is of the
                       year before), the fixed daylight-saving rule, --tz in its shapes
                       (UTC0, MSK-3, EST5EDT), names cut to 99 bytes and numbers in 32 bits
                       that wrap (a note says so when a record was cut or wrapped)

Filters (an item passes when it passes all that are given):
      --since WHEN     items at or after WHEN
      --until WHEN     items at or before WHEN (a bare date or day: up to its end).
                       WHEN is YYYY-MM-DD, today or yesterday (days of the --tz zone);
                       YYYY-MM-DDThh:mm[:ss] (on the --tz zone's clock, as times are shown;
                       with Z or an offset such as +03:00, that instant); or -30m, -3h, -7d
                       (before now; with --today, before the end of that day). Items
                       without a stamp are dropped
      --direction in|out
      --name TEXT      names holding TEXT, in any case (Cyrillic too), ё and е alike:
                       --name елкина finds Ёлкина; given several times, names holding
                       any of them
      --name-regex RE  names matching the PCRE2 regular expression RE, in UTF-8
                       ((?i) for any case); given several times, any of them. A match
                       PCRE2 cannot finish (its limits) ends the run with status 2
      --grep RE        records whose text matches the PCRE2 regular expression RE: the
                       record's direction line from its 0xFE (shown as ■) to the end of
                       its name line, in UTF-8, with the CR LF between them ((?m) for ^
                       and $ at each line); given several times, any of them

Input:
)";

// Starts on the same line as the parenthesis, without a line break, because -F continues the
// option list that the platform's --follow entry opened. The backslashes under tsv are printed as
// typed, so the doubled one at the end of that list really shows two, the form in which a single
// backslash in a name is written.
constexpr std::string_view kRestOfInput =
    R"(  -F                   --follow, and wait for a file that is not there yet or goes away
  -n, --lines N        only the last N items (--follow: 10 unless given), read back from
                       the end of a regular file; +K from the K-th item on, read from
                       the start; all (or +1) every item. What is said of the reading
                       (NUL runs, hidden records) concerns the part read. The last N are
                       held in three eighths of what --max-memory leaves (250,000 items
                       of a real log by default): more ends the run with a message, no
                       items and exit status 2
      --hold SECONDS   how long, with --follow, a record whose end has not come yet is
                       held back before it is taken as it stands (default 2)
      --force          read a file even when it does not look like this log (a zip
                       archive or a Windows-1251 copy stays refused)
      --jobs N         threads that walk a large file, 1 to 64 (default: one per
                       processor; with --stats two thirds of them, beside its threads
                       that tally half as many); the output is the same for every N;
                       -n walks on one, and so does --all-lines over several files
      --max-memory SIZE  the most memory the reader takes (default 256M; a number
                         with K, M or G, at least 32M): the program and its threads'
                         stacks, the window of text (a mapped file's pages), a
                         decoder, the outputs of segments on threads, the items -n
                         holds back and the names --stats tallies; files followed at
                         once share it evenly. A record that reads
                         further ahead than its window may hold (crafted text, never a
                         real log) ends the file's reading: the items before it are
                         written, then a message, and the exit status is 2
      --in-order       read several files one after another, in the order named. Without
                       it their items come out in time order (a log and its rotated
                       predecessors, named in any order): a stable merge by time, in which
                       an item without a stamp stays right after the item before it in
                       its file; -n N is then the last N items of them all
      --merge          time order, the default (still accepted)
      --verbose        also say what the reading saw where nothing is amiss: how many
                       records have a name beginning with В or И, which the plug-in's
                       reading passes over (kelpalog shows them)
  -h, --help           show this help
      --version        show the version

Formats:
  table          aligned columns; names escaped as in tsv
  tsv            tab-separated with a header row; tab, line feed, carriage return and
                 backslash in names are written as \t \n \r \\, other control bytes as \xXX
  csv            RFC 4180 quoting and a header row; names escaped as in tsv, and a name
                 that begins with = + - or @ gets a leading apostrophe, so that a
                 spreadsheet shows it as text instead of running it as a formula
                 (the apostrophe stays in the field: a program drops it itself)
  jsonl          one JSON object per item (for lnav: see lnav below)
)";

// Has no heading of its own and follows the generated list of fields after a blank line. By the
// rule on NUL bytes, an input with seven skipped runs gives notes for the first five and then one
// count of 2 more.
constexpr std::string_view kAfterFields = R"(
A log's text ends at its first NUL byte; kelpalog reads each NUL-free stretch of a file as
a text of its own and says on standard error which runs of NUL bytes it skipped (the first
five of each input, then how many more and their bytes in all).

An empty file, or a log with no records yet (at most 100 lines, each blank or begun by a
stamp), is read as a log of no items.
)";

// Where files are read one after another, ReadInputs keeps the highest status it has met, so one
// refused file gives 1 even when those after it are read well. A reader that closes the pipe
// early, as head does, counts as success: RunCommand returns 0 for ClosedPipe.
constexpr std::string_view kExitStatus = R"(
Exit status:
0 when all went well, 1 when a file was refused as not being this log or as a copy that
cannot be read as one, 2 for a bad option, or a file that cannot be read, is a damaged
archive (the items decoded before the damage are written) or needs more than --max-memory.
)";

// The fields' list, from the field table.
std::string FieldsHelp() {
  // Width of the key column after the two leading spaces, so the explanations line up from the
  // 18th character of the line on. A 12-character key is followed by 3 spaces.
  constexpr std::size_t kKeyColumn = 15;
  std::string text = "\nFields (CSV and TSV columns, JSON keys):\n";
  for (const Field& field : kFields) {
    text.append("  ").append(field.key);
    // A key of 15 characters or more gets a single space and pushes its explanation to the right.
    // The comparison has to come before the subtraction: the sizes are unsigned, so 15 - 16 would
    // wrap to a huge count and append would throw.
    text.append(field.key.size() < kKeyColumn ? kKeyColumn - field.key.size() : 1, ' ');
    text.append(field.help).append("\n");
  }
  // The titles are looked up through the table's own column list, so a column added, renamed or
  // moved there shows up here without an edit.
  text += "The table's columns: ";
  for (std::size_t i = 0; i < std::size(kTableColumns); ++i) {
    // Puts nothing before the first title, " and " before the last and a comma before the others:
    // three titles read "A, B and C", two read "A and B".
    if (i != 0) text += i + 1 == std::size(kTableColumns) ? " and " : ", ";
    text += FieldOf(kTableColumns[i].field).table_title;
  }
  // The width is computed from the layout's own values, the columns before the name plus the room
  // kept for the name, so the number printed follows a change to either. The sentence stays open
  // at the colon, and the loop below supplies the compact columns.
  text +=
      "; its time is\nYYYY-MM-DD hh:mm:ss, with the UTC offset unless --utc is given. On a "
      "terminal narrower\n"
      "than " +
      std::to_string(WidthBeforeName(kTableColumns) + kNameRoom) + " columns it is compact: ";
  // Joined as the full table's titles are, but from the compact list, which names its columns in
  // its own order.
  for (std::size_t i = 0; i < std::size(kCompactTableColumns); ++i) {
    if (i != 0) text += i + 1 == std::size(kCompactTableColumns) ? " and " : ", ";
    text += FieldOf(kCompactTableColumns[i].field).table_title;
  }
  // Opens with a comma because it closes the sentence that the loop above left at its last title,
  // and it ends in the middle of the next one, on the retired JSON keys.
  text += ",\nthe time without its offset, in the zone its header names.\nFor this release JSON "
          "lines also give ";
  // Each entry reads "old (now new)", with the new key taken from the field table through FieldOf,
  // so renaming a field corrects this line too. Entries are joined by " and " alone, without the
  // commas of the lists above.
  for (std::size_t i = 0; i < std::size(kRetiredJsonKeys); ++i) {
    if (i != 0) text += " and ";
    text.append(kRetiredJsonKeys[i].key).append(" (now ");
    text.append(FieldOf(kRetiredJsonKeys[i].field).key).append(")");
  }
  // "last" finishes the sentence on the retired keys: they come at the end of a JSON line. The two
  // --stats keys are typed here and are not drawn from kRetiredJsonKeys, so they must be removed
  // by hand when they go.
  text += ", last; --stats's JSON left_sum and right_sum.\n";
  return text;
}

// The ten things people do first, so that a newcomer finds them without reading on; then every
// option, the fields, and a section for each larger task (the manual page's sections too).
std::string AssembledHelp() {
  // Has to outlive both loops below, which take views of its members.
  const PlatformHelp platform = ThisPlatformHelp();
  std::string text;
  // Neighbours in this list belong together: the platform's examples fill the heading that ends
  // kUsage, its paging options close the list in kOutput, and its follow option stands between the
  // "Input:" that ends kTimeAndFilters and the -F that begins kRestOfInput. Moving one of them
  // alone would put options under the wrong heading.
  for (const std::string_view part : {kUsage, platform.examples, kOptions, kOutput, platform.paging,
                                      kTimeAndFilters, platform.follow, kRestOfInput}) {
    text += part;
  }
  // Added between the two loops because it is a std::string: a braced list in a range-for needs a
  // single element type, and the other pieces are string views.
  text += FieldsHelp();
  // From here on the common pieces open with their own blank line, so whole sections can change
  // places without breaking a list.
  for (const std::string_view part : {kAfterFields, kReadingFiles, platform.files, kSeveralFiles,
                                      kFollowing, kSpreadsheets, platform.lnav, kExitStatus}) {
    text += part;
  }
  return text;
}

}  // namespace

std::string_view HelpText() {
  // The function-local static is built once, on the first call, and that is safe with several
  // threads. The view returned points into it and stays valid until the program's statics are
  // destroyed; returning a view of a plain local would leave it dangling.
  static const std::string text = WrappedHelp(AssembledHelp());
  return text;
}

std::string_view VersionText() {
  // The adjacent literals become one at compile time, so the view refers to storage that lasts for
  // the whole run. The line end belongs here, since WriteAll in RunCommand writes the text as it
  // is.
  return "kelpalog " KELPALOG_VERSION "\n";
}

}  // namespace kelpalog
