// The transport's bounded queue: a flood keeps only the newest records, and each
// overflow is said once, with its count, when the queue has drained.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

// A flood in the second lane (acknowledgements) holds up no item of the main lane:
// while both hold items they come out in turn, each lane in its own order, and the
// second lane's bound drops its own oldest only.
TEST(NetQueue, TwoLanesTakeTurnsAndEachKeepsItsOwnBound) {
  using Queue = CNetQueue<int>;
  Queue queue;
  queue.SetBound(100, "Test acknowledgements waiting", Queue::kSecondLane);
  for (int i = 0; i < 1000; ++i) queue.Push(1000 + i, false, Queue::kSecondLane);
  for (int i = 0; i < 3; ++i) queue.Push(i);
  queue.Push(-1, true);  // first in its own lane
  EXPECT_EQ(queue.Size(Queue::kSecondLane), 100u);
  EXPECT_EQ(queue.Size(Queue::kMainLane), 4u);
  std::vector<int> taken;
  for (int item = 0; queue.Pop(item, 0) == Queue::Got::Item;) taken.push_back(item);
  ASSERT_EQ(taken.size(), 104u);
  EXPECT_EQ(std::vector<int>(taken.begin(), taken.begin() + 9), (std::vector<int>{-1, 1900, 0, 1901, 1, 1902, 2, 1903, 1904}));
  EXPECT_EQ(taken.back(), 1999);
  queue.Push(7);
  queue.Push(8, false, Queue::kSecondLane);
  queue.RemoveIf([](int i) { return i == 8; });
  queue.Finish();
  int item = 0;
  EXPECT_EQ(queue.Pop(item, 0), Queue::Got::Item);
  EXPECT_EQ(item, 7);
  EXPECT_EQ(queue.Pop(item, 0), Queue::Got::Finished);
}
