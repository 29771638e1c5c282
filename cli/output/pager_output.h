#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "cli/base/output.h"
#include "cli/output/fd_output.h"

namespace kelpalog {

class PagerProcess;

// Standard output on a terminal, through a pager once the output is longer than the screen:
// $PAGER when it is set, else less when it is on the PATH, else none (see PagerProcess for how it
// runs). The output is held back until it has more lines than the screen, or ends; an output that
// fits is written as it is. A pager that cannot be started leaves the output to the terminal,
// with a note on standard error. Writes after the pager has quit throw ClosedPipe, as for a pipe
// whose reader has gone.
class PagerOutput final : public Output {
 public:
  explicit PagerOutput(std::size_t screen_rows);
  // Writes what is held back, or waits for the pager to quit. Does not throw.
  ~PagerOutput() override;
  PagerOutput(const PagerOutput&) = delete;
  PagerOutput& operator=(const PagerOutput&) = delete;

  void Write(std::string_view bytes) override;
  // Flushes only once the pager has been started or ruled out: until then the output is held.
  void Flush() override;
  // The end of the output: what is held back goes to the terminal, or the pager gets the end of
  // its input and is waited for.
  void Finish();

 private:
  void StartPagerOrWriteDirectly();
  void EndPager();

  std::size_t screen_rows_;
  std::size_t lines_ = 0;
  std::string held_;
  std::unique_ptr<FdOutput> out_;  // once decided: the pager's pipe or standard output
  std::unique_ptr<PagerProcess> pager_;
};

// The output for the run: a PagerOutput when `use_pager` and standard output is a terminal,
// else buffered standard output.
std::unique_ptr<Output> MakeStandardOutput(bool use_pager);

// Ends the output made by MakeStandardOutput: flushes it, and lets the pager show the end.
void FinishStandardOutput(Output& out);

}  // namespace kelpalog
