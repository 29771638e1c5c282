/*
 * Reserves and commits zeroed pages in one call; release passes size 0, as MEM_RELEASE requires.
 */
#include <windows.h>

#include "cli/base/zeroed_memory.h"

namespace kelpalog {

void* ZeroedMemory(std::size_t bytes) {
  return ::VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

void ReleaseZeroedMemory(void* memory, std::size_t) {
  ::VirtualFree(memory, 0, MEM_RELEASE);
}

}  // namespace kelpalog
