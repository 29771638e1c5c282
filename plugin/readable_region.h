#pragma once

#include "scan/text.h"

namespace kelpa {

// The lowest address from which every byte up to pos can be read without a fault: the start of
// the readable memory that holds pos.
TextPos ReadableRegionStart(TextPos pos) noexcept;

// The start of pos's page: readable whenever pos is, since access is granted page by page, so it
// bounds a backward look without asking the system.
TextPos PageStart(TextPos pos) noexcept;

}  // namespace kelpa
