#include "cli/format/name_count_thread.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kelpalog {
namespace {

constexpr std::size_t kBatchBytes = 256 * 1024;
constexpr std::size_t kMostWaiting = 2;

// What a batch holds of an item besides its name, behind it.
struct Figures {
  std::int32_t left;
  std::int32_t right;
  std::int32_t time;
  char direction;
};
constexpr std::size_t kFiguresBytes = offsetof(Figures, direction) + 1;

}  // namespace

NameCountThread::NameCountThread() : thread_([this] { CountBatches(); }) {
  batch_.reserve(kBatchBytes + 256);
}

NameCountThread::~NameCountThread() {
  if (thread_.joinable()) {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
      full_.clear();
    }
    changed_.notify_all();
    thread_.join();
  }
}

void NameCountThread::Add(std::string_view name, const kelpa::LogItem& item) {
  name = name.substr(0, 255);
  const Figures figures{item.left_number, item.right_number, item.time, item.direction};
  batch_ += static_cast<char>(name.size());
  batch_ += name;
  batch_.append(reinterpret_cast<const char*>(&figures), kFiguresBytes);
  if (batch_.size() >= kBatchBytes) Hand();
}

void NameCountThread::Hand() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return full_.size() < kMostWaiting || failure_; });
  if (failure_) std::rethrow_exception(failure_);
  full_.push_back(std::move(batch_));
  batch_.clear();
  if (!spare_.empty()) {
    batch_ = std::move(spare_.back());
    spare_.pop_back();
  }
  lock.unlock();
  changed_.notify_all();
}

const NameCounter& NameCountThread::Finish() {
  if (!batch_.empty()) Hand();
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  changed_.notify_all();
  thread_.join();
  if (failure_) std::rethrow_exception(failure_);
  counter_.Flush();
  return counter_;
}

void NameCountThread::CountBatches() {
  for (;;) {
    std::string batch;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return !full_.empty() || ending_; });
      if (full_.empty()) return;
      batch = std::move(full_.front());
      full_.pop_front();
    }
    changed_.notify_all();
    try {
      for (std::size_t at = 0; at < batch.size();) {
        const std::size_t length = static_cast<unsigned char>(batch[at]);
        Figures figures;
        std::memcpy(&figures, batch.data() + at + 1 + length, kFiguresBytes);
        Tally item;
        item.Add(figures.direction == 'I', figures.left, figures.right, figures.time);
        counter_.Add(std::string_view(batch).substr(at + 1, length), item);
        at += 1 + length + kFiguresBytes;
      }
    } catch (...) {
      const std::lock_guard lock(mutex_);
      failure_ = std::current_exception();
      full_.clear();
      changed_.notify_all();
      return;
    }
    batch.clear();
    {
      const std::lock_guard lock(mutex_);
      spare_.push_back(std::move(batch));
    }
  }
}

}  // namespace kelpalog
