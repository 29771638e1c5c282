/*
 * Maps private anonymous pages and unmaps them again.
 */
#include <sys/mman.h>

#include "cli/base/zeroed_memory.h"

namespace kelpalog {

void* ZeroedMemory(std::size_t bytes) {
  void* memory = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
  // mmap fails with MAP_FAILED, which is not null.
  return memory == MAP_FAILED ? nullptr : memory;
}

// `bytes` is the size that was mapped: one that is pages short leaves the tail mapped.
void ReleaseZeroedMemory(void* memory, std::size_t bytes) {
  ::munmap(memory, bytes);
}

}  // namespace kelpalog
