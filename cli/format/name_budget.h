#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kelpalog {

// The memory that one or more name tables, each on a thread of its own, draw on together: each
// takes what it is about to hold before holding it, so that their sum stays within the bound.
class NameBudget {
 public:
  explicit NameBudget(std::size_t most_bytes = SIZE_MAX) : most_(most_bytes) {}
  NameBudget(const NameBudget&) = delete;
  NameBudget& operator=(const NameBudget&) = delete;

  // Whether `bytes` more fit; taken if they do.
  bool Take(std::size_t bytes) {
    const std::size_t now = used_.fetch_add(bytes, std::memory_order_relaxed) + bytes;
    if (now >= bytes && now <= most_) return true;  // no wrap, within the bound
    used_.fetch_sub(bytes, std::memory_order_relaxed);
    return false;
  }
  void Give(std::size_t bytes) { used_.fetch_sub(bytes, std::memory_order_relaxed); }

 private:
  std::atomic<std::size_t> used_{0};
  std::size_t most_;
};

}  // namespace kelpalog
