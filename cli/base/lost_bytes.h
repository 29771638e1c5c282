#pragma once

#include <atomic>

namespace kelpalog {

// Whether bytes of a text were lost (a mapped file that shrank, whose lost pages then read as
// zeros); null: its bytes cannot be lost. Asked after the reads it vouches for: the fence keeps
// them before the flag's load, so that a read that met zeros is followed by a load that sees the
// flag, which is set before the zeros are there.
inline bool BytesWereLost(const std::atomic<bool>* lost) {
  if (lost == nullptr) return false;
  std::atomic_thread_fence(std::memory_order_acquire);
  return lost->load(std::memory_order_relaxed);
}

}  // namespace kelpalog
