#include <algorithm>
#include <thread>

#include "cli/settings/options.h"

namespace kelpalog {

unsigned DefaultJobs() {
  return std::max(std::thread::hardware_concurrency(), 1u);
}

}  // namespace kelpalog
