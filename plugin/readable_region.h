#pragma once

#include "parse/text.h"

namespace kelpa {

// The lowest address from which every byte up to pos can be read without a fault: the start of
// the readable memory that holds pos.
TextPos ReadableRegionStart(TextPos pos) noexcept;

}  // namespace kelpa
