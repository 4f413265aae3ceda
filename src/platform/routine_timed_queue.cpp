#include "platform/routine_timed_queue.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace habitaro {

namespace {

constexpr std::size_t kChildren = 4;

// A total order on due times, as the scheduler's comparisons had: a NaN is never sooner.
bool sooner(double a, double b) {
  return a < b;
}

std::uint64_t dueKey(double due) {
  // 0 and -0 are the same time.
  return std::bit_cast<std::uint64_t>(due == 0.0 ? 0.0 : due);
}

}  // namespace

void RoutineTimedQueue::push(Wait wait) {
  ++size_;
  const auto [found, added] =
      bucketOfDue_.try_emplace(dueKey(wait.due), static_cast<std::uint32_t>(buckets_.size()));
  if (added) {
    if (freeBuckets_.empty()) {
      buckets_.emplace_back();
    } else {
      found->second = freeBuckets_.back();
      freeBuckets_.pop_back();
    }
    Bucket& bucket = buckets_[found->second];
    bucket.due = wait.due;
    bucket.waits.push_back(std::move(wait));
    pushBucket({bucket.due, found->second});
    return;
  }
  std::vector<Wait>& waits = buckets_[found->second].waits;
  // Waits arrive in the order they began; one that began earlier (set aside and put back) still
  // takes its place.
  if (waits.back().order < wait.order) {
    waits.push_back(std::move(wait));
    return;
  }
  const auto place = std::upper_bound(
      waits.begin() + static_cast<std::ptrdiff_t>(buckets_[found->second].next), waits.end(),
      wait.order, [](std::uint64_t order, const Wait& other) { return order < other.order; });
  waits.insert(place, std::move(wait));
}

RoutineTimedQueue::Wait RoutineTimedQueue::pop() {
  --size_;
  const std::uint32_t index = heap_.front().bucket;
  Bucket& bucket = buckets_[index];
  Wait wait = std::move(bucket.waits[bucket.next++]);
  if (bucket.next == bucket.waits.size()) {
    popBucket();
    bucketOfDue_.erase(dueKey(bucket.due));
    bucket.waits.clear();  // its memory serves the next bucket
    bucket.next = 0;
    freeBuckets_.push_back(index);
  }
  return wait;
}

void RoutineTimedQueue::pushBucket(HeapEntry entry) {
  std::size_t hole = heap_.size();
  heap_.push_back(entry);
  while (hole > 0) {
    const std::size_t parent = (hole - 1) / kChildren;
    if (!sooner(entry.due, heap_[parent].due)) break;
    heap_[hole] = heap_[parent];
    hole = parent;
  }
  heap_[hole] = entry;
}

void RoutineTimedQueue::popBucket() {
  const HeapEntry last = heap_.back();
  heap_.pop_back();
  const std::size_t count = heap_.size();
  if (count == 0) return;
  // The last entry sifts down from the root into the hole the soonest one leaves.
  std::size_t hole = 0;
  for (;;) {
    const std::size_t first = hole * kChildren + 1;
    if (first >= count) break;
    const std::size_t end = std::min(first + kChildren, count);
    std::size_t best = first;
    for (std::size_t child = first + 1; child < end; ++child) {
      if (sooner(heap_[child].due, heap_[best].due)) best = child;
    }
    if (!sooner(heap_[best].due, last.due)) break;
    heap_[hole] = heap_[best];
    hole = best;
  }
  heap_[hole] = last;
}

}  // namespace habitaro
