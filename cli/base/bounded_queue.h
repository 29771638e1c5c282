#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <utility>

namespace kelpalog {

// Hands items from thread to thread in the order they were put, holding at most `capacity` of
// them: a putter waits while it is full, a taker while it is empty. Closing it ends the
// hand-over and wakes everyone who waits. What a thread wrote before putting an item is the
// taker's to read once it has the item, and likewise before a Close for whoever sees it closed.
template <typename T>
class BoundedQueue {
 public:
  explicit BoundedQueue(std::size_t capacity) : capacity_(capacity) {}
  BoundedQueue(const BoundedQueue&) = delete;
  BoundedQueue& operator=(const BoundedQueue&) = delete;

  // Waits for room, then adds `item`. False once the queue is closed: the item is dropped.
  bool Put(T item) {
    std::unique_lock lock(mutex_);
    not_full_.wait(lock, [&] { return closed_ || items_.size() < capacity_; });
    if (closed_) return false;
    items_.push_back(std::move(item));
    // Notified under the lock, so that a taker may destroy the queue as soon as it has the item.
    not_empty_.notify_one();
    return true;
  }

  // Waits for an item and takes it. Nothing once the queue is closed and empty.
  std::optional<T> Take() {
    std::unique_lock lock(mutex_);
    not_empty_.wait(lock, [&] { return closed_ || !items_.empty(); });
    return TakeFirst();
  }

  // The first item, if there is one, without waiting.
  std::optional<T> TryTake() {
    const std::lock_guard lock(mutex_);
    return TakeFirst();
  }

  // No more items come: takers get those already in, then nothing.
  void Close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    not_empty_.notify_all();
    not_full_.notify_all();
  }

  // Closes the queue and drops the items in it, for when their taker or their putter gives up.
  void Shutdown() {
    std::deque<T> dropped;
    {
      const std::lock_guard lock(mutex_);
      dropped.swap(items_);
      closed_ = true;
      not_empty_.notify_all();
      not_full_.notify_all();
    }
  }

 private:
  std::optional<T> TakeFirst() {
    if (items_.empty()) return std::nullopt;
    std::optional<T> item(std::move(items_.front()));
    items_.pop_front();
    not_full_.notify_one();
    return item;
  }

  const std::size_t capacity_;
  std::mutex mutex_;
  std::condition_variable not_empty_;
  std::condition_variable not_full_;
  std::deque<T> items_;
  bool closed_ = false;
};

}  // namespace kelpalog
