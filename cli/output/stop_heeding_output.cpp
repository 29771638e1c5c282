/*
 * Ends the run with ClosedPipe when a stop signal is pending.
 */
#include "cli/output/stop_heeding_output.h"

#include "cli/input/follow_source.h"

namespace kelpalog {

void StopHeedingOutput::Heed() {
  if (StopSignalPending()) throw ClosedPipe();
}

}  // namespace kelpalog
