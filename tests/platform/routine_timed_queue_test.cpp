#include "platform/routine_timed_queue.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <utility>

namespace habitaro {
namespace {

using Key = std::pair<double, std::uint64_t>;  // due, order

// Pushes and pops mixed at random, with few distinct times so that many waits share one: the
// queue gives them back exactly as a sorted set of (due, order) does.
TEST(RoutineTimedQueue, GivesWaitsBackByTimeThenByTheOrderTheyBegan) {
  std::mt19937 random(11);
  RoutineTimedQueue queue;
  std::set<Key> expected;
  std::uint64_t order = 0;
  for (int step = 0; step < 20'000; ++step) {
    if (expected.empty() || random() % 3 != 0) {
      const double due = static_cast<double>(random() % 40) * 0.25 - 1.0;
      queue.push({due, order, {}, order * 7});
      expected.insert({due, order});
      ++order;
    } else {
      ASSERT_EQ(queue.soonestDue(), expected.begin()->first);
      const RoutineTimedQueue::Wait wait = queue.pop();
      ASSERT_EQ(Key(wait.due, wait.order), *expected.begin()) << "step " << step;
      EXPECT_EQ(wait.waitSerial, wait.order * 7) << "the serial travels with its wait";
      expected.erase(expected.begin());
    }
    ASSERT_EQ(queue.size(), expected.size());
  }
  while (!expected.empty()) {
    ASSERT_EQ(queue.pop().order, expected.begin()->second);
    expected.erase(expected.begin());
  }
  EXPECT_TRUE(queue.empty());
}

TEST(RoutineTimedQueue, AWaitPutBackTakesItsPlaceByOrder) {
  // The scheduler sets aside waits begun in this frame that are already due and puts them back;
  // one put back behind later waits of the same time still comes before them.
  RoutineTimedQueue queue;
  queue.push({1.0, 5, {}, 0});
  queue.push({1.0, 9, {}, 0});
  queue.push({1.0, 7, {}, 0});
  queue.push({-0.0, 3, {}, 0});
  queue.push({0.0, 2, {}, 0});
  for (const std::uint64_t order : {2u, 3u, 5u, 7u, 9u})
    EXPECT_EQ(queue.pop().order, order);
  EXPECT_TRUE(queue.empty());
}

}  // namespace
}  // namespace habitaro
