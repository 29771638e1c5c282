#include "cli/program/command.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

#include "cli/base/output.h"
#include "cli/filter/regex.h"
#include "cli/input/follow_source.h"
#include "cli/input/input_source.h"
#include "cli/input/open_followed_input.h"
#include "cli/input/open_input.h"
#include "cli/output/notes_after_output.h"
#include "cli/output/pager_output.h"
#include "cli/output/standard_streams.h"
#include "cli/output/stderr_reporter.h"
#include "cli/output/stop_heeding_output.h"
#include "cli/program/help_text.h"
#include "cli/program/option_parser.h"
#include "cli/run/exit_status.h"
#include "cli/run/log_reader.h"
#include "cli/run/merge.h"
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

int ReadInputs(const Options& options, Output& out, Reporter& reporter) {
  LogReader reader(options, ChosenFormat(options, StandardOutputIsTerminal()), out, reporter);
  FollowSettings follow{options.hold, kPollInterval, options.wait_for_file, [&] {
                          reader.CaughtUp();  // the last items held back for -n
                          out.Flush();
                        }};
  // Several files in time order; a summary is the same in any order, and reads each file on
  // threads.
  if (!options.in_order && !options.stats && options.files.size() > 1) {
    const int status = MergeFiles(reader, options.files, out, reporter);
    reader.Finish();
    out.Flush();
    return status;
  }
  int status = 0;
  for (const std::string& path : options.files) {
    try {
      // A compressed input or a re-encoded copy is told by its first bytes; a followed one is
      // read as it is.
      const auto source = options.follow
                              ? OpenFollowedInput(path, reporter, follow)
                              : OpenInput(path, SharesOf(options.max_memory).decoder, reporter);
      if (reader.Read(InputName(path), *source) == InputResult::kRefused) {
        status = std::max(status, kStatusRefused);
      }
    } catch (const RefusedInput& error) {
      out.Flush();
      reporter.Note(error.what());
      status = std::max(status, kStatusRefused);
    } catch (const InputError& error) {
      out.Flush();  // what came before stays before the message
      reporter.Note(error.what());
      status = kStatusFailed;
    }
    out.Flush();
  }
  reader.Finish();
  out.Flush();
  return status;
}

}  // namespace

int RunCommand(int argc, char* argv[]) {
  StderrReporter reporter(StandardErrorIsTerminal());
  try {
    Options options = ParseOptions(argc, argv, StandardInputIsTerminal());
    if (options.help) {
      WriteAll(HelpText());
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
    options.columns = StandardOutputColumns();
    options.stdout_is_terminal = StandardOutputIsTerminal();
    // Followed items are to be seen as they come, which a pager would hold back; a stop signal
    // ends a long catch-up at its next items.
    const auto out = MakeStandardOutput(options.pager && !options.follow);
    StopHeedingOutput heeding(*out);
    Output& items = options.follow ? static_cast<Output&>(heeding) : *out;
    NotesAfterOutput notes(reporter, items);
    int status;
    try {
      status = ReadInputs(options, items, notes);
    } catch (const PatternFailure&) {
      FinishStandardOutput(*out);  // the items before it are written, then the message
      throw;
    }
    FinishStandardOutput(*out);
    return status;
  } catch (const UsageError& error) {
    reporter.Note(error.what());
    return kStatusFailed;
  } catch (const ClosedPipe&) {
    return 0;  // `kelpalog log | head`: the reader has all it wanted
  } catch (const std::exception& error) {
    reporter.Note(error.what());
    return kStatusFailed;
  }
}

}  // namespace kelpalog
