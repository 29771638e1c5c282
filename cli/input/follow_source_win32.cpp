#include "cli/input/follow_source.h"
#include "cli/input/input_source.h"

namespace kelpalog {

// Following a growing file needs change notices of its own on Windows; until then --follow is
// refused there with a clear message instead of reading the file once.
void BlockStopSignals() {}

std::unique_ptr<ByteSource> OpenFollowedSource(const std::string& path, Reporter&,
                                               const FollowSettings&) {
  throw InputError(InputName(path) + ": --follow is not available on Windows yet");
}

}  // namespace kelpalog
