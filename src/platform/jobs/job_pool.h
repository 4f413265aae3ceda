#pragma once

// Work off the main thread: a fixed set of worker threads that run jobs, the jobs a frame waits
// for ahead of the ones nobody looks at yet. The app host owns one pool for the app's life and
// the scene hands it out (Scene::jobs()); nothing here is global, so tests make pools of their
// own.
//
// A job is a function that takes a stop token. Cancelling asks it to stop: a job that has not
// started never runs, one that runs sees the token and ends early at its next check (loaders
// check between meshes and between pictures). Every job is reached through its JobHandle, and
// every handle waits for its job when it goes: a job never outlives the data it was given.
//
// Waiting never idles a thread on a job nobody has taken: wait() runs a job that is still queued
// on the waiting thread itself. So a job may submit jobs of its own and wait for them (a model's
// pictures, a picture's strips) without a pool of any size running out of threads.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace habitaro {

// Which jobs a worker takes first: what the screen waits for (a model being loaded, a picture
// about to show) before what it does not (writing the picture cache).
enum class JobPriority { VisibleNow, Background };

enum class JobState {
  Queued,   // waiting for a worker
  Running,  // on a worker, or on a thread that waits for it
  Done,     // returned (whether or not it was asked to stop on the way)
  Skipped,  // cancelled before it started: it never ran
  Failed,   // ended by an exception, which error() reports
};

namespace jobs_detail {
struct Job;
}

class JobHandle {
 public:
  JobHandle() = default;
  JobHandle(JobHandle&& other) noexcept = default;
  // The job this handle held is cancelled and waited for first.
  JobHandle& operator=(JobHandle&& other) noexcept;
  JobHandle(const JobHandle&) = delete;
  JobHandle& operator=(const JobHandle&) = delete;
  // Cancels the job and waits for it.
  ~JobHandle();

  // Whether the handle holds a job.
  explicit operator bool() const { return job_ != nullptr; }
  JobState state() const;
  // Whether the job has ended: Done, Skipped or Failed (or there is none).
  bool finished() const;
  // Asks the job to stop; one that has not started is skipped. Does not wait.
  void cancel();
  bool cancelRequested() const;
  // Returns once the job has ended. A job still queued runs here and now, unless it was
  // cancelled (it is then skipped).
  void wait();
  // What the job threw (null unless Failed), and its message.
  std::exception_ptr exception() const;
  std::string error() const;

 private:
  friend class JobPool;
  explicit JobHandle(std::shared_ptr<jobs_detail::Job> job) : job_(std::move(job)) {}
  void release();

  std::shared_ptr<jobs_detail::Job> job_;
};

class JobPool {
 public:
  // The machine's cores but the one the main thread keeps, at least 1 and at most 8: a phone's
  // cores past that are slow ones, and model loads are memory bound well before.
  static unsigned defaultWorkerCount();

  // Workers start as jobs need them, up to `workers` (at least 1): a pool that is never given a
  // job runs no thread.
  explicit JobPool(unsigned workers = defaultWorkerCount());
  JobPool(const JobPool&) = delete;
  JobPool& operator=(const JobPool&) = delete;
  // Skips every queued job, asks the running ones to stop and joins the workers.
  ~JobPool();

  using Work = std::function<void(std::stop_token)>;
  // Queues `work` behind the jobs of its priority. After the pool has begun to go, the job is
  // skipped at once.
  JobHandle submit(JobPriority priority, Work work);

  // The workers the pool runs at most.
  unsigned workerCount() const { return maxWorkers_; }

 private:
  void workerLoop(std::size_t slot);
  std::shared_ptr<jobs_detail::Job> nextJob(std::unique_lock<std::mutex>& lock);

  const unsigned maxWorkers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool closing_ = false;
  std::size_t idleWorkers_ = 0;
  std::deque<std::shared_ptr<jobs_detail::Job>> visibleNow_;
  std::deque<std::shared_ptr<jobs_detail::Job>> background_;
  // What each worker runs, so that closing can ask it to stop.
  std::vector<std::shared_ptr<jobs_detail::Job>> running_;
  std::vector<std::jthread> workers_;
};

}  // namespace habitaro
