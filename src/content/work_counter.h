#pragma once

namespace habitaro {

// Counts a piece of work as in progress for as long as it lives (a routine holds one in its
// frame, so a stopped routine stops counting too).
class WorkInProgress {
 public:
  explicit WorkInProgress(int& count) : count_(&count) { ++*count_; }
  WorkInProgress(const WorkInProgress&) = delete;
  WorkInProgress& operator=(const WorkInProgress&) = delete;
  ~WorkInProgress() { --*count_; }

 private:
  int* count_;
};

}  // namespace habitaro
