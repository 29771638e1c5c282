#pragma once

#include <cstdint>

#include "scan/text.h"

namespace kelpa {

// The five numbers of the stamp at `stamp` (as found by FindStampLineStart), as ReadNumber reads
// them: day, month, hours, minutes, seconds. Each is two digits in nearly every stamp, and is
// read straight then.
void ReadStampFields(TextPos stamp, std::int32_t (&fields)[5]) noexcept;

}  // namespace kelpa
