#include "cli/base/worker_thread.h"

#include <utility>

namespace kelpalog {

WorkerThread::~WorkerThread() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void WorkerThread::Start(std::function<void()> job) {
  {
    const std::lock_guard lock(mutex_);
    job_ = std::move(job);
    in_hand_ = true;
  }
  if (!thread_.joinable()) {
    thread_ = std::thread([this] { Run(); });
  } else {
    changed_.notify_all();
  }
}

void WorkerThread::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !in_hand_; });
}

void WorkerThread::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    // A job given before the owner stopped is done first: the owner may be waiting for it.
    changed_.wait(lock, [&] { return in_hand_ || stopping_; });
    if (!in_hand_) return;
    std::function<void()> job = std::move(job_);
    lock.unlock();
    job();
    lock.lock();
    in_hand_ = false;
    changed_.notify_all();
  }
}

}  // namespace kelpalog
