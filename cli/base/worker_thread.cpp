#include "cli/base/worker_thread.h"

#include <utility>

namespace kelpalog {

WorkerThread::~WorkerThread() {
  // A job given before the owner stopped is still done: closing lets the thread take it first.
  jobs_.Close();
  if (thread_.joinable()) thread_.join();
}

void WorkerThread::Start(std::function<void()> job) {
  jobs_.Put(std::move(job));  // never waits: the job before was taken, and waited for
  in_hand_ = true;
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void WorkerThread::Wait() {
  if (!in_hand_) return;
  done_.Take();
  in_hand_ = false;
}

void WorkerThread::Run() {
  while (std::optional<std::function<void()>> job = jobs_.Take()) {
    (*job)();
    done_.Put(Done{});
  }
}

}  // namespace kelpalog
