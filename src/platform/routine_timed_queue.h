#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace habitaro {

struct RoutineState;

// The timed waits of a scheduler, soonest first, and of equal times the one begun first.
//
// A frame resumes the waits that are due, so what counts is the cost of taking the soonest out
// with many waiting. Waits begun in one frame for the same time share their due time exactly
// (frame time + seconds), and so do the many routines of a kind that wait in step; so waits are
// kept in buckets of one due time each, in the order they began, and only the buckets sit in a
// heap. Taking a wait out of the soonest bucket is one step; the heap is touched once a bucket,
// and it is as small as the number of distinct times waited for.
class RoutineTimedQueue {
 public:
  struct Wait {
    double due = 0.0;
    std::uint64_t order = 0;  // when the wait began, counted over the scheduler's life
    std::weak_ptr<RoutineState> state;
    std::uint64_t waitSerial = 0;
  };

  bool empty() const { return heap_.empty(); }
  std::size_t size() const { return size_; }
  // The soonest wait's due time; the queue must not be empty.
  double soonestDue() const { return heap_.front().due; }

  void push(Wait wait);
  // Takes the soonest wait out; the queue must not be empty.
  Wait pop();

 private:
  struct Bucket {
    double due = 0.0;
    std::vector<Wait> waits;  // by order
    std::size_t next = 0;     // waits before it are taken out
  };
  struct HeapEntry {
    double due;
    std::uint32_t bucket;
  };

  void pushBucket(HeapEntry entry);
  void popBucket();

  std::vector<Bucket> buckets_;
  std::vector<std::uint32_t> freeBuckets_;
  // Bucket of each due time that has one. Keyed by the bits of the time, so that every time,
  // a NaN included, finds its own bucket again.
  std::unordered_map<std::uint64_t, std::uint32_t> bucketOfDue_;
  std::vector<HeapEntry> heap_;  // four children a node
  std::size_t size_ = 0;
};

}  // namespace habitaro
