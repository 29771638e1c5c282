#include "cli/program/command.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "cli/base/memory_bound.h"
#include "cli/base/output.h"
#include "cli/filter/regex.h"
#include "cli/format/report_page.h"
#include "cli/input/follow_source.h"
#include "cli/input/input_source.h"
#include "cli/input/open_followed_input.h"
#include "cli/input/open_input.h"
#include "cli/output/colors_on_stop.h"
#include "cli/output/file_output.h"
#include "cli/output/notes_after_output.h"
#include "cli/output/pager_output.h"
#include "cli/output/standard_streams.h"
#include "cli/output/stderr_reporter.h"
#include "cli/output/stop_heeding_output.h"
#include "cli/program/help_text.h"
#include "cli/program/option_parser.h"
#include "cli/run/exit_status.h"
#include "cli/run/follow_files.h"
#include "cli/run/log_reader.h"
#include "cli/run/merge.h"
#include "cli/run/read_one_input.h"
#include "cli/run/written_order.h"
#include "cli/settings/format_choice.h"
#include "cli/settings/options.h"

namespace kelpalog {
namespace {

// How often a followed file is looked at where the system gives no change notices.
constexpr std::chrono::milliseconds kPollInterval{250};

void WriteAll(std::string_view text) {
  const auto out = OpenStandardOutput();
  out->Write(text);
  out->Flush();
}

int ReadInputs(const Options& options, Output& out, Reporter& run_reporter) {
  const Format format = ChosenFormat(options, StandardOutputIsTerminal());
  // Several followed files at once, each labelled as tail labels them.
  if (options.follow && options.files.size() > 1) {
    return FollowFiles(options, format, out, run_reporter, kPollInterval);
  }
  LogReader reader(options, format, out, run_reporter);
  Reporter& reporter = reader.Notes();  // with --report, what the page gathers too
  FollowSettings follow{options.hold, kPollInterval, options.wait_for_file, [&] {
                          reader.CaughtUp();  // the last items held back for -n
                          out.Flush();
                        }};
  // Several files in time order; a summary is the same in any order, and reads each file on
  // threads.
  if (!options.in_order && !options.stats && !options.all_lines && options.files.size() > 1) {
    const int status = MergeFiles(reader, options.files, out, reporter);
    reader.Finish();
    out.Flush();
    return status;
  }
  int status = 0;
  // Lines are not merged: the files of a rotated log are read one after another, in time order.
  const std::vector<std::string> paths =
      options.all_lines && !options.in_order ? InWrittenOrder(options.files) : options.files;
  for (const std::string& path : paths) {
    // A compressed input or a re-encoded copy is told by its first bytes; a followed one is read
    // as it is.
    const auto open = [&]() -> std::unique_ptr<ByteSource> {
      if (options.follow) return OpenFollowedInput(path, reporter, follow);
      return OpenInput(path, SharesOf(options).decoder, reporter);
    };
    status = std::max(status, ReadOneInput(reader, path, open, out, reporter));
  }
  reader.Finish();
  out.Flush();
  return status;
}

}  // namespace

int RunCommand(int argc, char* argv[]) {
  StderrReporter reporter(StandardErrorIsTerminal());
  bool colors_on_terminal = false;
  try {
    Options options = ParseOptions(argc, argv, StandardInputIsTerminal());
    if (options.help) {
      // Paged on a terminal, as the items are: the help is longer than a screen.
      const auto out = MakeStandardOutput(options.pager);
      out->Write(HelpText());
      FinishStandardOutput(*out);
      return 0;
    }
    if (options.version) {
      WriteAll(VersionText());
      return 0;
    }
    if (!options.zone_note.empty()) reporter.Note(options.zone_note);
    // Before any thread starts, so that the followed source alone hears these signals.
    if (options.follow) BlockStopSignals();
    options.color = UsesColor(options, ChosenFormat(options, StandardOutputIsTerminal()),
                              StandardOutputShowsColors(), std::getenv("NO_COLOR"))
                        ? ColorWhen::kAlways
                        : ColorWhen::kNever;
    // A stop leaves no colour open on the terminal.
    colors_on_terminal = options.color == ColorWhen::kAlways && StandardOutputIsTerminal();
    if (colors_on_terminal) ResetColorsOnStop();
    options.columns = StandardOutputColumns();
    options.stdout_is_terminal = StandardOutputIsTerminal();
    // Followed items are to be seen as they come, which a pager would hold back; a stop signal
    // ends a long catch-up at its next items.
    // --report writes its page to its file and nothing to standard output.
    // A page replaces a page, never a log named by a slip (`--report mail.log`).
    const ReplaceableFile page{BeginsAsHtmlPage,
                               "the file there is not an HTML page, and --report would replace it "
                               "with one: name another file, or remove it first"};
    std::unique_ptr<FileOutput> report =
        options.report_file.empty() ? nullptr : OpenFileOutput(options.report_file, page);
    FileOutput* const report_file = report.get();
    const std::unique_ptr<Output> out =
        report ? std::move(report) : MakeStandardOutput(options.pager && !options.follow);
    StopHeedingOutput heeding(*out);
    Output& items = options.follow ? static_cast<Output&>(heeding) : *out;
    NotesAfterOutput notes(reporter, items);
    int status;
    try {
      status = ReadInputs(options, items, notes);
    } catch (const PatternFailure&) {
      FinishStandardOutput(*out);  // the items before it are written, then the message
      throw;
    } catch (const MemoryBoundStop&) {
      FinishStandardOutput(*out);
      throw;
    }
    FinishStandardOutput(*out);
    // The page takes the file's name only now: a run that failed before leaves the old one.
    if (report_file != nullptr) report_file->Keep();
    return status;
  } catch (const UsageError& error) {
    reporter.Note(error.what());
    return kStatusFailed;
  } catch (const ClosedPipe&) {
    // `kelpalog log | head`: the reader has all it wanted. On a terminal it was a stop, which
    // may have cut a coloured item short.
    if (colors_on_terminal) {
      try {
        WriteAll(kColorReset);
      } catch (const std::exception&) {
      }
    }
    return 0;
  } catch (const std::exception& error) {
    reporter.Note(error.what());
    return kStatusFailed;
  }
}

}  // namespace kelpalog
