#include "cli/walk/year_pass_on_threads.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace kelpalog {
namespace {

struct PartSlot {
  std::size_t index = 0;
  bool done = false;
  YearPlan plan;
};

}  // namespace

YearPlan YearPlanOnThreads(const unsigned char* text, std::size_t size, unsigned threads,
                           std::size_t part_bytes, const std::function<void(std::size_t)>& passed) {
  part_bytes = std::max<std::size_t>(part_bytes, 1);
  const std::size_t count = size / part_bytes + (size % part_bytes != 0);
  threads = static_cast<unsigned>(std::clamp<std::size_t>(count, 1, std::max(threads, 1u)));
  std::vector<PartSlot> slots(2 * std::size_t{threads});
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;    // the next part to pass
  std::size_t joined = 0;  // the parts before this one are joined
  bool stopping = false;   // the pass is left, joined whole or not

  const auto work = [&] {
    for (;;) {
      std::size_t k;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock,
                     [&] { return stopping || next >= count || next < joined + slots.size(); });
        if (stopping || next >= count) return;
        k = next++;
      }
      const std::size_t from = k * part_bytes;
      YearPlan part = YearPlan::OfPart(text, size, from, std::min(size, from + part_bytes));
      PartSlot& slot = slots[k % slots.size()];
      {
        const std::lock_guard lock(mutex);
        slot.plan = std::move(part);
        slot.index = k;
        slot.done = true;
      }
      changed.notify_all();
    }
  };

  YearPlan plan = YearPlan::OfPart(text, size, 0, 0);
  {
    std::vector<std::jthread> workers;
    // However the joining ends (an exception from `passed` too), the threads stop before they go.
    struct Stop {
      std::mutex& mutex;
      std::condition_variable& changed;
      bool& stopping;
      ~Stop() {
        {
          const std::lock_guard lock(mutex);
          stopping = true;
        }
        changed.notify_all();
      }
    };
    const Stop stop{mutex, changed, stopping};  // after the threads' vector: it goes first
    for (unsigned i = 0; i < threads; ++i) workers.emplace_back(work);
    passed(0);
    for (std::size_t k = 0; k < count; ++k) {
      PartSlot& slot = slots[k % slots.size()];
      YearPlan part;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return slot.done && slot.index == k; });
        part = std::move(slot.plan);
        slot.done = false;
        joined = k + 1;
      }
      changed.notify_all();
      plan.Join(part);
      passed(std::min(size, (k + 1) * part_bytes));
    }
  }  // the threads have left the text
  return plan;
}

}  // namespace kelpalog
