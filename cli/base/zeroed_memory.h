#pragma once

#include <cstddef>

namespace kelpalog {

// Fresh pages from the system, which come zeroed, so that a large table needs no clearing of its
// own; null when none can be had. Each platform has its own file.
void* ZeroedMemory(std::size_t bytes);
void ReleaseZeroedMemory(void* memory, std::size_t bytes);

}  // namespace kelpalog
