/*
 * Holds output meant for a terminal until its newlines reach the screen's row count, then settles
 * where it goes: the pager's pipe, or standard output when no pager is chosen or it fails to
 * start. A null out_ marks the undecided state, in which Write only collects and Flush does
 * nothing. Finish sends an output that stayed short to the terminal, flushes, then waits for the
 * pager.
 */
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "cli/output/pager_command.h"
#include "cli/output/pager_output.h"
#include "cli/output/pager_process.h"
#include "cli/output/standard_streams.h"

namespace kelpalog {
namespace {

std::size_t ScreenRows() {
  winsize size{};
  // A terminal that reports zero rows counts as unknown; a limit of 0 would start the pager at the
  // first write.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 0) return size.ws_row;
  return 24;
}

}  // namespace

PagerOutput::PagerOutput(std::size_t screen_rows) : screen_rows_(screen_rows) {}

void PagerOutput::Write(std::string_view bytes) {
  // A stop signal under the pager: no more output; the pager is waited for on the way out.
  if (PagerProcess::StopCame()) throw ClosedPipe();
  if (out_) {
    out_->Write(bytes);
    return;
  }
  held_.append(bytes);
  // With 24 rows, 23 newlines are still held and the 24th starts the pager.
  lines_ += static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
  // One row stays for the pager's prompt.
  if (lines_ >= screen_rows_) StartPagerOrWriteDirectly();
}

void PagerOutput::StartPagerOrWriteDirectly() {
  const PagerCommand command = ChoosePager(std::getenv("PAGER"), ProgramOnPath("less"));
  if (!command.words.empty()) {
    pager_ = std::make_unique<PagerProcess>();
    std::string failure;
    if (!pager_->Start(command, failure)) {
      pager_.reset();
      WriteStandardError("kelpalog: " + failure + "; writing to the terminal\n");
    }
  }
  // Set before the held text is written: should that write throw, Finish finds the choice made and
  // does not send the text again.
  out_ = std::make_unique<FdOutput>(pager_ ? pager_->Input() : STDOUT_FILENO);
  std::string held = std::move(held_);
  held_.clear();
  out_->Write(held);
}

void PagerOutput::Flush() {
  if (out_) out_->Flush();
}

void PagerOutput::Finish() {
  if (!out_) {
    out_ = std::make_unique<FdOutput>(STDOUT_FILENO);
    out_->Write(held_);
    held_.clear();
  }
  out_->Flush();
  EndPager();
}

void PagerOutput::EndPager() {
  if (!pager_) return;
  std::string failure;
  pager_->Wait(&failure);
  pager_.reset();
  // Told only after the wait, once the pager has left the terminal.
  if (!failure.empty()) WriteStandardError("kelpalog: " + failure + "\n");
}

PagerOutput::~PagerOutput() {
  try {
    Finish();
  } catch (...) {
    // The run is ending on another error, or the pager has quit: nothing more to show.
  }
  // When the flush in Finish throws, the pager has not been waited for yet; otherwise this does
  // nothing.
  EndPager();
}

std::unique_ptr<Output> MakeStandardOutput(bool use_pager) {
  if (use_pager && ::isatty(STDOUT_FILENO) == 1) {
    return std::make_unique<PagerOutput>(ScreenRows());
  }
  return OpenStandardOutput();
}

void FinishStandardOutput(Output& out) {
  if (auto* pager = dynamic_cast<PagerOutput*>(&out)) {
    pager->Finish();
  } else {
    out.Flush();
  }
}

}  // namespace kelpalog
