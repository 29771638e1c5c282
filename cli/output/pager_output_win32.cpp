#include "cli/output/pager_output.h"
#include "cli/output/standard_streams.h"

namespace kelpalog {

// A console scrolls back by itself, and Windows has no pager to count on: the output goes to
// the console as it comes.
std::unique_ptr<Output> MakeStandardOutput(bool) {
  return OpenStandardOutput();
}

void FinishStandardOutput(Output& out) {
  out.Flush();
}

}  // namespace kelpalog
