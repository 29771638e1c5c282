#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>
#include <thread>

#include "cli/base/bounded_queue.h"
#include "cli/format/name_counter.h"
#include "records/log_item.h"

namespace kelpalog {

// A NameCounter fed from another thread: names, each with its item's direction and numbers, are
// collected in batches (256 KiB unless told), at most two of which wait while the thread counts
// one, so that the walk and the counting of a log of many distinct names run side by side.
// Memory: that of the NameCounter and BatchMemory.
class NameCountThread {
 public:
  static constexpr std::size_t kDefaultBatchBytes = 256 << 10;
  // What the batches of `batch_bytes` take at most, besides the counter.
  static std::size_t BatchMemory(std::size_t batch_bytes);
  // `counter`: the table it counts into, bounded or not.
  explicit NameCountThread(NameCounter counter = NameCounter(),
                           std::size_t batch_bytes = kDefaultBatchBytes);
  // Stops the thread; the names not yet counted are dropped.
  ~NameCountThread();
  NameCountThread(const NameCountThread&) = delete;
  NameCountThread& operator=(const NameCountThread&) = delete;

  // The item's name (up to 255 bytes; a longer one is cut there, as NameCounter does) and what
  // it adds to the name's tally. Rethrows what the thread failed with (std::bad_alloc, or the
  // counter's MemoryBoundStop).
  void Add(std::string_view name, const kelpa::LogItem& item);
  // Waits until every name is counted and returns the counts. No Add may follow.
  const NameCounter& Finish();

 private:
  void Hand();
  void CountBatches();

  NameCounter counter_;  // the thread's until Finish has joined it
  // Items still to be handed over, each a length byte, the name and figures: the first used_
  // bytes of batch_, which is kept at its full room.
  std::string batch_;
  std::size_t used_ = 0;
  std::size_t batch_bytes_;  // handed over once it holds this much
  BoundedQueue<std::string> full_;
  BoundedQueue<std::string> spare_;  // counted batches, for their memory to be used again
  std::exception_ptr failure_;       // the thread's until it shuts full_
  std::thread thread_;               // last: it starts once everything above is made
};

}  // namespace kelpalog
