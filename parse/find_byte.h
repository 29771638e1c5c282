#pragma once

#include "parse/text.h"

namespace kelpa {

// The first `wanted` byte at or after pos, or the terminator when none comes first.
// `wanted` is never NUL.
TextPos FindByteOrEnd(TextPos pos, unsigned char wanted) noexcept;

}  // namespace kelpa
