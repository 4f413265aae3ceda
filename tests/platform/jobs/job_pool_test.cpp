#include "platform/jobs/job_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace habitaro {
namespace {

using namespace std::chrono_literals;

// Holds a worker until opened, so that the jobs behind it stay queued.
class Gate {
 public:
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    opened_.notify_all();
  }
  void pass() {
    std::unique_lock lock(mutex_);
    opened_.wait(lock, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
};

// Runs until asked to stop (or 10 s), then says whether the request came.
JobPool::Work untilStopped(std::atomic<bool>& started, std::atomic<bool>& sawStop) {
  return [&](std::stop_token stop) {
    started = true;
    for (int i = 0; i < 10000 && !stop.stop_requested(); ++i)
      std::this_thread::sleep_for(1ms);
    sawStop = stop.stop_requested();
  };
}

void waitFor(const std::atomic<bool>& flag) {
  for (int i = 0; i < 10000 && !flag; ++i)
    std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(flag);
}

TEST(JobPool, SizedToTheMachineWithinOneToEight) {
  const unsigned workers = JobPool::defaultWorkerCount();
  EXPECT_GE(workers, 1u);
  EXPECT_LE(workers, 8u);
  EXPECT_EQ(JobPool(0).workerCount(), 1u);
}

TEST(JobPool, VisibleJobsRunBeforeBackgroundOnesEachInTheOrderGiven) {
  JobPool pool(1);
  Gate gate;
  JobHandle blocker = pool.submit(JobPriority::Background, [&](std::stop_token) { gate.pass(); });
  std::mutex mutex;
  std::vector<std::string> order;
  const auto note = [&](std::string name) {
    return [&, name](std::stop_token) {
      std::lock_guard lock(mutex);
      order.push_back(name);
    };
  };
  std::vector<JobHandle> jobs;
  jobs.push_back(pool.submit(JobPriority::Background, note("b1")));
  jobs.push_back(pool.submit(JobPriority::VisibleNow, note("v1")));
  jobs.push_back(pool.submit(JobPriority::Background, note("b2")));
  jobs.push_back(pool.submit(JobPriority::VisibleNow, note("v2")));
  gate.open();
  // wait() would run a job still queued here, out of turn: the worker is left to them.
  for (int i = 0; i < 10000 && !jobs[2].finished(); ++i)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(order, (std::vector<std::string>{"v1", "v2", "b1", "b2"}));
  for (const JobHandle& job : jobs)
    EXPECT_EQ(job.state(), JobState::Done);
}

TEST(JobPool, ACancelledJobThatHasNotStartedNeverRuns) {
  JobPool pool(1);
  Gate gate;
  JobHandle blocker = pool.submit(JobPriority::VisibleNow, [&](std::stop_token) { gate.pass(); });
  std::atomic<bool> ran{false};
  JobHandle job = pool.submit(JobPriority::VisibleNow, [&](std::stop_token) { ran = true; });
  job.cancel();
  EXPECT_EQ(job.state(), JobState::Skipped);
  EXPECT_TRUE(job.finished());
  gate.open();
  blocker.wait();
  job.wait();
  JobHandle after = pool.submit(JobPriority::VisibleNow, [](std::stop_token) {});
  after.wait();
  EXPECT_FALSE(ran);
}

TEST(JobPool, ARunningJobSeesTheCancelAndEndsEarly) {
  JobPool pool(2);
  std::atomic<bool> started{false};
  std::atomic<bool> sawStop{false};
  JobHandle job = pool.submit(JobPriority::VisibleNow, untilStopped(started, sawStop));
  waitFor(started);
  EXPECT_EQ(job.state(), JobState::Running);
  EXPECT_FALSE(job.finished());
  const auto before = std::chrono::steady_clock::now();
  job.cancel();
  job.wait();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 5s);
  EXPECT_TRUE(sawStop);
  EXPECT_EQ(job.state(), JobState::Done);
}

TEST(JobPool, DestroyingAHandleCancelsItsJobAndWaitsForIt) {
  JobPool pool(1);
  std::atomic<bool> started{false};
  std::atomic<bool> sawStop{false};
  {
    JobHandle job = pool.submit(JobPriority::VisibleNow, untilStopped(started, sawStop));
    waitFor(started);
  }
  EXPECT_TRUE(sawStop) << "the handle went before its job ended";
  // Moving another job into a handle lets go of the one it held the same way.
  started = sawStop = false;
  JobHandle job = pool.submit(JobPriority::VisibleNow, untilStopped(started, sawStop));
  waitFor(started);
  job = pool.submit(JobPriority::VisibleNow, [](std::stop_token) {});
  EXPECT_TRUE(sawStop);
}

// The pool goes with jobs running and many queued: the running ones are asked to stop and
// joined, the queued ones never run, and handles kept past the pool still answer.
TEST(JobPool, DestroyingThePoolStopsRunningJobsSkipsQueuedOnesAndJoins) {
  auto pool = std::make_unique<JobPool>(2);
  std::atomic<bool> started[2] = {false, false};
  std::atomic<bool> sawStop[2] = {false, false};
  std::vector<JobHandle> jobs;
  for (int i = 0; i < 2; ++i)
    jobs.push_back(pool->submit(JobPriority::VisibleNow, untilStopped(started[i], sawStop[i])));
  waitFor(started[0]);
  waitFor(started[1]);
  std::atomic<int> queuedRan{0};
  for (int i = 0; i < 50; ++i) {
    jobs.push_back(pool->submit(i % 2 ? JobPriority::VisibleNow : JobPriority::Background,
                                [&](std::stop_token) { ++queuedRan; }));
  }
  pool.reset();
  EXPECT_TRUE(sawStop[0]);
  EXPECT_TRUE(sawStop[1]);
  EXPECT_EQ(queuedRan, 0);
  for (std::size_t i = 2; i < jobs.size(); ++i)
    EXPECT_EQ(jobs[i].state(), JobState::Skipped);
  jobs.front().wait();
  EXPECT_EQ(jobs.front().state(), JobState::Done);
}

TEST(JobPool, AnExceptionFailsItsJobWithTheMessageAndTheWorkerGoesOn) {
  JobPool pool(1);
  JobHandle failing = pool.submit(JobPriority::VisibleNow, [](std::stop_token) {
    throw std::runtime_error("picture 3 is corrupt");
  });
  JobHandle odd = pool.submit(JobPriority::VisibleNow, [](std::stop_token) { throw 42; });
  std::atomic<bool> ran{false};
  JobHandle next = pool.submit(JobPriority::VisibleNow, [&](std::stop_token) { ran = true; });
  next.wait();
  failing.wait();
  odd.wait();
  EXPECT_TRUE(ran);
  EXPECT_EQ(failing.state(), JobState::Failed);
  EXPECT_EQ(failing.error(), "picture 3 is corrupt");
  EXPECT_THROW(std::rethrow_exception(failing.exception()), std::runtime_error);
  EXPECT_EQ(odd.state(), JobState::Failed);
  EXPECT_FALSE(odd.error().empty());
  EXPECT_EQ(next.exception(), nullptr);
}

// A job that waits for jobs of its own on a one-worker pool: its children are still queued, so
// they run on the waiting worker instead of deadlocking it.
TEST(JobPool, WaitingForAQueuedJobRunsItOnTheWaitingThread) {
  JobPool pool(1);
  std::atomic<int> childrenRan{0};
  std::thread::id parentThread;
  std::atomic<bool> childrenOnParentThread{true};
  JobHandle parent = pool.submit(JobPriority::VisibleNow, [&](std::stop_token) {
    parentThread = std::this_thread::get_id();
    std::vector<JobHandle> children;
    for (int i = 0; i < 4; ++i) {
      children.push_back(pool.submit(JobPriority::Background, [&](std::stop_token) {
        ++childrenRan;
        if (std::this_thread::get_id() != parentThread) childrenOnParentThread = false;
      }));
    }
    for (JobHandle& child : children)
      child.wait();
  });
  // Left to the worker: wait() here could run the parent on this thread, freeing the worker.
  for (int i = 0; i < 10000 && !parent.finished(); ++i)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(childrenRan, 4);
  EXPECT_TRUE(childrenOnParentThread);
}

}  // namespace
}  // namespace habitaro
