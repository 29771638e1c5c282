#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "cli/format/name_counter.h"
#include "records/log_item.h"

namespace kelpalog {

// A NameCounter fed from another thread: names, each with its item's direction and numbers, are
// collected in batches of about 256 KiB, at most two of which wait while the thread counts one, so
// that the walk and the counting of a log of many distinct names run side by side. Memory: that of
// the NameCounter and 1 MiB.
class NameCountThread {
 public:
  NameCountThread();
  // Stops the thread; the names not yet counted are dropped.
  ~NameCountThread();
  NameCountThread(const NameCountThread&) = delete;
  NameCountThread& operator=(const NameCountThread&) = delete;

  // The item's name (up to 255 bytes; a longer one is cut there, as NameCounter does) and what
  // it adds to the name's tally. Rethrows what the thread failed with (std::bad_alloc).
  void Add(std::string_view name, const kelpa::LogItem& item);
  // Waits until every name is counted and returns the counts. No Add may follow.
  const NameCounter& Finish();

 private:
  void Hand();
  void CountBatches();

  NameCounter counter_;  // the thread's until Finish has joined it
  std::string batch_;    // items still to be handed over: each a length byte, the name, figures
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> full_;
  std::vector<std::string> spare_;
  bool ending_ = false;
  std::exception_ptr failure_;
  std::thread thread_;  // last: it starts once everything above is made
};

}  // namespace kelpalog
