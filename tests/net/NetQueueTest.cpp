// The transport's bounded queue: a flood keeps only the newest records, and each
// overflow is said once, with its count, when the queue has drained.
#include <gtest/gtest.h>

#include <memory>

#include "engine/RunLog.h"
#include "net/NetQueue.h"

TEST(NetQueue, ABoundedQueueDropsTheOldestAndSaysSoOncePerOverflow) {
  ResetRunLogLimits();
  constexpr const char* kWhat = "Test records waiting";
  CNetQueue<std::unique_ptr<int>> queue;
  queue.SetBound(100, kWhat);
  for (int i = 0; i < 1000; ++i) queue.Push(std::make_unique<int>(i));
  EXPECT_EQ(queue.Size(), 100u);
  std::unique_ptr<int> item;
  ASSERT_EQ(queue.Pop(item, 0), CNetQueue<std::unique_ptr<int>>::Got::Item);
  EXPECT_EQ(*item, 900) << "the oldest made room";
  EXPECT_EQ(RunLogLimitedCount(kWhat), 0u) << "said once drained";
  for (int i = 901; i < 1000; ++i) {
    ASSERT_EQ(queue.Pop(item, 0), CNetQueue<std::unique_ptr<int>>::Got::Item);
    EXPECT_EQ(*item, i);
  }
  EXPECT_EQ(RunLogLimitedCount(kWhat), 1u);

  // Within the bound nothing is said; a second overflow, emptied another way, is.
  for (int i = 0; i < 100; ++i) queue.Push(std::make_unique<int>(i));
  queue.RemoveIf([](const std::unique_ptr<int>&) { return true; });
  EXPECT_EQ(RunLogLimitedCount(kWhat), 1u);
  for (int i = 0; i < 150; ++i) queue.Push(std::make_unique<int>(i));
  EXPECT_EQ(queue.Size(), 100u);
  queue.Clear();
  EXPECT_EQ(RunLogLimitedCount(kWhat), 2u);
}
