#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace kelpalog {

// A thread that runs one job at a time for its owner, who waits for each before giving the
// next: for work that overlaps the owner's own, such as reading an input on while it is walked.
// The thread starts with the first job. Jobs must not throw.
class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();  // waits for the job in hand, then ends the thread
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Hands the thread a job. There must be none in hand (Wait first).
  void Start(std::function<void()> job);

  // Waits until the job in hand is done; returns at once when there is none. What the job wrote
  // is then the owner's to read.
  void Wait();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;
  bool in_hand_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace kelpalog
