#pragma once

#include "scan/text.h"

namespace kelpa {

// True when the marker byte 0xE5 stands among the block's first 1000 bytes. The window ends at
// the terminator: bytes past it are not the host's text and may not be readable.
bool HasMarkerByte(TextPos block) noexcept;

// True when the block holds the marker and a line, followed by more text, that starts with a stamp.
bool TestBlock(TextPos block) noexcept;

}  // namespace kelpa
