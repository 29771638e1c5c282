// BoundedQueue between threads: items come out in the order put, a putter waits while the queue
// is full, and closing it wakes whoever waits.

#include "cli/base/bounded_queue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

namespace kelpalog {
namespace {

// Long enough for a thread that would not wait to have gone on.
void Pause() {
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TEST(BoundedQueue, KeepsTheOrderThroughASmallQueue) {
  BoundedQueue<int> queue(3);
  std::thread putter([&] {
    for (int i = 0; i < 10000; ++i) ASSERT_TRUE(queue.Put(i));
    queue.Close();
  });
  std::vector<int> taken;
  while (std::optional<int> item = queue.Take()) taken.push_back(*item);
  putter.join();
  ASSERT_EQ(taken.size(), 10000u);
  for (int i = 0; i < 10000; ++i) ASSERT_EQ(taken[i], i);
}

TEST(BoundedQueue, APutWaitsForRoom) {
  BoundedQueue<int> queue(1);
  ASSERT_TRUE(queue.Put(1));
  std::atomic<bool> put{false};
  std::thread putter([&] {
    EXPECT_TRUE(queue.Put(2));
    put = true;
  });
  Pause();
  EXPECT_FALSE(put);
  EXPECT_EQ(queue.Take(), 1);
  putter.join();
  EXPECT_TRUE(put);
  EXPECT_EQ(queue.TryTake(), 2);
  EXPECT_EQ(queue.TryTake(), std::nullopt);
}

TEST(BoundedQueue, CloseWakesAWaitingTakerAndLetsTheItemsInBeTaken) {
  BoundedQueue<int> queue(4);
  std::optional<int> got = 0;
  std::thread taker([&] { got = queue.Take(); });
  Pause();
  queue.Close();
  taker.join();
  EXPECT_EQ(got, std::nullopt);

  BoundedQueue<int> holding(4);
  ASSERT_TRUE(holding.Put(7));
  holding.Close();
  EXPECT_FALSE(holding.Put(8));
  EXPECT_EQ(holding.Take(), 7);
  EXPECT_EQ(holding.Take(), std::nullopt);
}

TEST(BoundedQueue, ShutdownWakesAWaitingPutterAndDropsTheItems) {
  BoundedQueue<int> queue(1);
  ASSERT_TRUE(queue.Put(1));
  std::optional<bool> put;
  std::thread putter([&] { put = queue.Put(2); });
  Pause();
  queue.Shutdown();
  putter.join();
  EXPECT_EQ(put, false);
  EXPECT_EQ(queue.Take(), std::nullopt);
}

}  // namespace
}  // namespace kelpalog
