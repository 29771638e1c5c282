/*
 * Turns notes and progress reports into text on standard error, with at most one progress line on
 * show. An input is timed from its first report, and later reports redraw the line in place.
 * progress_shown_ tells ClearProgress whether there is a line to wipe before a note.
 */
#include "cli/output/stderr_reporter.h"

#include <cstdio>
#include <string>

#include "cli/output/standard_streams.h"

namespace kelpalog {
namespace {

constexpr std::uint64_t kLargeInput = 64ull << 20;  // smaller inputs are read before one would look
constexpr auto kRefreshInterval = std::chrono::milliseconds(250);

std::string MiB(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1 << 20));
  return text;
}

}  // namespace

StderrReporter::StderrReporter(bool show_progress) : show_progress_(show_progress) {}

void StderrReporter::Note(std::string_view message) {
  ClearProgress();
  std::string line = "kelpalog: ";
  line += message;
  line += '\n';
  WriteStandardError(line);
}

void StderrReporter::Progress(std::string_view input, std::uint64_t done, std::uint64_t total) {
  if (!show_progress_ || total < kLargeInput) return;
  const Clock::time_point now = Clock::now();
  // Compares address and length, not the text, so a caller has to pass the same view throughout
  // one input. The first report only starts the clock.
  if (input.data() != input_.data() || input.size() != input_.size()) {
    input_ = input;
    input_started_ = now;
    done_at_start_ = done;
    last_shown_ = now;
    return;
  }
  if (now - last_shown_ < kRefreshInterval) return;
  last_shown_ = now;
  // At least 0.25, since last_shown_ is never before input_started_, so the rate below does not
  // divide by zero.
  const double seconds = std::chrono::duration<double>(now - input_started_).count();
  char line[256];
  std::snprintf(
      line, sizeof line, "\rkelpalog: %.*s: %s of %s (%.0f%%), %s/s\x1b[K",
      static_cast<int>(input.size() > 80 ? 80 : input.size()), input.data(), MiB(done).c_str(),
      MiB(total).c_str(), 100.0 * static_cast<double>(done) / total,
      MiB(static_cast<std::uint64_t>(static_cast<double>(done - done_at_start_) / seconds))
          .c_str());
  WriteStandardError(line);
  progress_shown_ = true;
}

void StderrReporter::ProgressDone() {
  ClearProgress();
  // Without this, a next input at the same address and length would inherit the old start time.
  input_ = {};
}

void StderrReporter::ClearProgress() {
  if (!progress_shown_) return;
  WriteStandardError("\r\x1b[K");
  progress_shown_ = false;
}

}  // namespace kelpalog
