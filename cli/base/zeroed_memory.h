#pragma once

#include <cstddef>

namespace kelpalog {

// Fresh pages from the system, which come zeroed, so that a large table needs no clearing of its
// own; null when none can be had. Each platform has its own file. The pages are there for
// writing from the start: a table read before it is written would otherwise get the shared zero
// page first and a copy of it at the write, whose flush interrupts every processor the program's
// threads run on.
void* ZeroedMemory(std::size_t bytes);
void ReleaseZeroedMemory(void* memory, std::size_t bytes);

}  // namespace kelpalog
