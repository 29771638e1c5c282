/*
 * Keeps the job count usable when the hardware count is reported as 0.
 */
#include <algorithm>
#include <thread>

#include "cli/settings/options.h"

namespace kelpalog {

unsigned DefaultJobs() {
  return std::clamp(std::thread::hardware_concurrency(), 1u, kMostJobs);
}

}  // namespace kelpalog
