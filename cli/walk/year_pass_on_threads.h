#pragma once

#include <cstddef>
#include <functional>

#include "cli/time/year_plan.h"

namespace kelpalog {

// YearPlan::Of on `threads` threads: the text is passed in parts of `part_bytes`, taken by the
// threads in order and joined in order as they come, at most two parts a thread ahead of the
// oldest not yet joined, so that the pass holds no more than that much of the text at once.
// `passed(offset)` is told, as each part is joined, that the pass is done with the text before
// `offset`. The plan is the one pass's, whatever the threads and parts.
YearPlan YearPlanOnThreads(const unsigned char* text, std::size_t size, unsigned threads,
                           std::size_t part_bytes, const std::function<void(std::size_t)>& passed);

}  // namespace kelpalog
