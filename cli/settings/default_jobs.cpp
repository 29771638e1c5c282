#include <algorithm>
#include <thread>

#if defined(__linux__)
#include <sched.h>
#endif

#include "cli/settings/options.h"

namespace kelpalog {
namespace {

// The processors this process may run on: on Linux those of its affinity (taskset, a cgroup's
// cpuset), which may be fewer than the machine's; threads beyond them only take turns.
unsigned UsableProcessors() {
#if defined(__linux__)
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
#endif
  return std::thread::hardware_concurrency();
}

}  // namespace

unsigned DefaultJobs() {
  return std::clamp(UsableProcessors(), 1u, kMostJobs);
}

unsigned StatsDefaultJobs(unsigned jobs) {
  // Two walking threads stay two: one thread alone would leave no owner to tally beside it.
  return jobs <= 2 ? jobs : std::max(2u, (2 * jobs + 2) / 3);
}

}  // namespace kelpalog
