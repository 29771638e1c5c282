/*
 * Runs a command from its arguments to its exit code. Help and version text return early;
 * otherwise one LogReader takes the inputs in turn and writes to the chosen output. An input that
 * cannot be read is reported and the next one is tried, while other exceptions end the run in
 * RunCommand.
 */
#include "cli/command.h"

#include <unistd.h>

#include <algorithm>
#include <exception>
#include <string>

#include "cli/input_file.h"
#include "cli/options.h"
#include "cli/output.h"
#include "cli/pager_output.h"
#include "cli/pipeline.h"
#include "cli/stderr_reporter.h"

namespace kelpalog {
namespace {

constexpr int kRefused = 1;
constexpr int kFailed = 2;

void WriteAll(int fd, std::string_view text) {
  FdOutput out(fd);
  out.Write(text);
  out.Flush();
}

int ReadInputs(const Options& options, Output& out, Reporter& reporter) {
  LogReader reader(options, ChosenFormat(options, ::isatty(STDOUT_FILENO) == 1), out, reporter);
  int status = 0;
  for (const std::string& path : options.files) {
    try {
      const auto input = InputBytes::Open(path);
      if (reader.Read(InputName(path), input->WithTrailingNul(), input.get()) ==
          InputResult::kRefused) {
        // A refusal raises 0 to 1 but leaves an earlier 2 alone: one failed input followed by a
        // refused one gives 2.
        status = std::max(status, kRefused);
      }
      input->ThrowLateError();
    } catch (const InputError& error) {
      out.Flush();  // what came before stays before the message
      reporter.Note(error.what());
      status = kFailed;
    }
    out.Flush();
  }
  // Comes once, after the last input, even when some failed; the flush after it sends on what it
  // wrote.
  reader.Finish();
  out.Flush();
  return status;
}

}  // namespace

int RunCommand(int argc, char* argv[]) {
  StderrReporter reporter(::isatty(STDERR_FILENO) == 1);
  try {
    const Options options = ParseOptions(argc, argv);
    if (options.help) {
      WriteAll(STDOUT_FILENO, HelpText());
      return 0;
    }
    if (options.version) {
      WriteAll(STDOUT_FILENO, VersionText());
      return 0;
    }
    const auto out = MakeStandardOutput(options.pager);
    const int status = ReadInputs(options, *out, reporter);
    FinishStandardOutput(*out);
    return status;
  } catch (const UsageError& error) {
    reporter.Note(error.what());
    return kFailed;
  } catch (const ClosedPipe&) {
    return 0;  // `kelpalog log | head`: the reader has all it wanted
  } catch (const std::exception& error) {
    reporter.Note(error.what());
    return kFailed;
  }
}

}  // namespace kelpalog
