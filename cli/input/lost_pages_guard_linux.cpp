#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "cli/input/lost_pages_guard.h"

namespace kelpalog {
namespace {

struct Slot {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};
  std::atomic<std::uintptr_t> first_lost{UINTPTR_MAX};  // an offset from begin
  std::atomic<bool> lost{false};
};

Slot slots[kMostGuarded];
std::uintptr_t page_size = 4096;
struct sigaction before {};
bool installed = false;

// On the thread whose read faulted. Only what a signal handler may do: lock-free atomics and
// system calls, errno kept.
void OnBusError(int signal, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (Slot& slot : slots) {
    const std::uintptr_t begin = slot.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = slot.end.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= end) continue;
    // From the faulting page on: the pages after it are past the file's new end too.
    const std::uintptr_t page = address & ~(page_size - 1);
    // Told before the zeros are there: a walk that reads them has been told.
    slot.lost.store(true);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED) break;
    std::uintptr_t lost = slot.first_lost.load(std::memory_order_relaxed);
    while (page - begin < lost &&
           !slot.first_lost.compare_exchange_weak(lost, page - begin, std::memory_order_relaxed)) {
    }
    errno = saved_errno;
    return;  // the read is made again, and finds zeros
  }
  // Not a guarded page: as before this guard, which on return the fault meets again.
  ::sigaction(SIGBUS, &before, nullptr);
  if ((before.sa_flags & SA_SIGINFO) != 0 && before.sa_sigaction != nullptr) {
    before.sa_sigaction(signal, info, context);
  }
  errno = saved_errno;
}

bool Install() {
  static std::once_flag once;
  std::call_once(once, [] {
    const long size = ::sysconf(_SC_PAGESIZE);
    if (size > 0) page_size = static_cast<std::uintptr_t>(size);
    struct sigaction action {};
    action.sa_sigaction = OnBusError;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    installed = ::sigaction(SIGBUS, &action, &before) == 0;
  });
  return installed;
}

}  // namespace

int GuardMapping(unsigned char* begin, std::size_t length) {
  if (!Install()) return -1;
  for (std::size_t i = 0; i < kMostGuarded; ++i) {
    bool expected = false;
    if (!slots[i].taken.compare_exchange_strong(expected, true)) continue;
    slots[i].first_lost.store(UINTPTR_MAX, std::memory_order_relaxed);
    slots[i].lost.store(false, std::memory_order_relaxed);
    slots[i].end.store(reinterpret_cast<std::uintptr_t>(begin) + length, std::memory_order_release);
    slots[i].begin.store(reinterpret_cast<std::uintptr_t>(begin), std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void UnguardMapping(int slot) {
  Slot& guarded = slots[slot];
  guarded.begin.store(0, std::memory_order_release);
  guarded.end.store(0, std::memory_order_release);
  guarded.taken.store(false, std::memory_order_release);
}

const std::atomic<bool>& LostBytes(int slot) {
  return slots[slot].lost;
}

std::size_t FirstLostByte(int slot) {
  const std::uintptr_t lost = slots[slot].first_lost.load(std::memory_order_relaxed);
  return lost == UINTPTR_MAX ? SIZE_MAX : static_cast<std::size_t>(lost);
}

}  // namespace kelpalog
