#pragma once

#include <cstddef>

#include "cli/input/byte_source.h"
#include "cli/time/year_plan.h"

namespace kelpalog {

// YearPlan::Of over `reading` (a reading of its own of an input: ByteSource::AnotherReading),
// read in pieces of `piece_bytes` into one buffer, so that the pass holds no more than that of
// the text. The plan is the one pass's over the whole text, its first byte the input's byte
// `first_offset`. Throws what the reading throws.
YearPlan YearPlanOfReading(ByteSource& reading, std::size_t piece_bytes,
                           std::size_t first_offset = 0);

}  // namespace kelpalog
