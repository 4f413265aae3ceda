#include "platform/jobs/job_pool.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace habitaro {

namespace jobs_detail {

struct Job {
  std::mutex mutex;
  std::condition_variable ended;
  JobState state = JobState::Queued;
  std::stop_source stop;
  JobPool::Work work;
  std::exception_ptr failure;
};

}  // namespace jobs_detail

namespace {

using jobs_detail::Job;

bool hasEnded(JobState state) {
  return state == JobState::Done || state == JobState::Skipped || state == JobState::Failed;
}

// Takes a queued job for the calling thread; false when another thread has it, it has ended, or
// it was cancelled before it started (it is then skipped).
bool claim(Job& job) {
  JobPool::Work dropped;
  std::lock_guard lock(job.mutex);
  if (job.state != JobState::Queued) return false;
  if (job.stop.stop_requested()) {
    job.state = JobState::Skipped;
    dropped = std::move(job.work);
    job.ended.notify_all();
    return false;
  }
  job.state = JobState::Running;
  return true;
}

// Runs a claimed job. Its function, with everything it captured, is gone before the job counts
// as ended, so a waiter that returns knows no worker still touches what it gave the job.
void run(Job& job) {
  std::exception_ptr failure;
  {
    JobPool::Work work = std::move(job.work);
    try {
      work(job.stop.get_token());
    } catch (...) {
      failure = std::current_exception();
    }
  }
  std::lock_guard lock(job.mutex);
  job.failure = failure;
  job.state = failure ? JobState::Failed : JobState::Done;
  job.ended.notify_all();
}

// A job that cannot be given to any thread ends failed, never having run.
void failUnstarted(Job& job, std::exception_ptr failure) {
  JobPool::Work dropped;
  std::lock_guard lock(job.mutex);
  dropped = std::move(job.work);
  job.failure = std::move(failure);
  job.state = JobState::Failed;
  job.ended.notify_all();
}

}  // namespace

JobHandle& JobHandle::operator=(JobHandle&& other) noexcept {
  if (this != &other) {
    release();
    job_ = std::move(other.job_);
  }
  return *this;
}

JobHandle::~JobHandle() {
  release();
}

void JobHandle::release() {
  if (!job_) return;
  cancel();
  wait();
  job_.reset();
}

JobState JobHandle::state() const {
  if (!job_) return JobState::Skipped;
  std::lock_guard lock(job_->mutex);
  return job_->state;
}

bool JobHandle::finished() const {
  return hasEnded(state());
}

void JobHandle::cancel() {
  if (!job_) return;
  job_->stop.request_stop();
  // A queued job is skipped at once, so that finished() tells so without a worker's help.
  claim(*job_);
}

bool JobHandle::cancelRequested() const {
  return job_ && job_->stop.stop_requested();
}

void JobHandle::wait() {
  if (!job_) return;
  if (claim(*job_)) {
    run(*job_);
    return;
  }
  std::unique_lock lock(job_->mutex);
  job_->ended.wait(lock, [&] { return hasEnded(job_->state); });
}

std::exception_ptr JobHandle::exception() const {
  if (!job_) return nullptr;
  std::lock_guard lock(job_->mutex);
  return job_->failure;
}

std::string JobHandle::error() const {
  const std::exception_ptr failure = exception();
  if (!failure) return {};
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& thrown) {
    return thrown.what();
  } catch (...) {
    return "the job threw something other than an exception";
  }
}

unsigned JobPool::defaultWorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, 8u);
}

JobPool::JobPool(unsigned workers) : maxWorkers_(std::max(workers, 1u)) {
  running_.resize(maxWorkers_);
  workers_.reserve(maxWorkers_);
}

JobPool::~JobPool() {
  std::vector<std::shared_ptr<Job>> queued;
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
    queued.assign(visibleNow_.begin(), visibleNow_.end());
    queued.insert(queued.end(), background_.begin(), background_.end());
    visibleNow_.clear();
    background_.clear();
    for (const std::shared_ptr<Job>& job : running_) {
      if (job) job->stop.request_stop();
    }
  }
  wake_.notify_all();
  for (const std::shared_ptr<Job>& job : queued) {
    job->stop.request_stop();
    claim(*job);
  }
  workers_.clear();  // joins
}

JobHandle JobPool::submit(JobPriority priority, Work work) {
  auto job = std::make_shared<Job>();
  job->work = std::move(work);
  {
    std::lock_guard lock(mutex_);
    if (!closing_) {
      (priority == JobPriority::VisibleNow ? visibleNow_ : background_).push_back(job);
      // One more worker while more jobs wait than workers are idle; each worker takes jobs
      // until none is left, so a job never waits for a worker that is not coming.
      if (visibleNow_.size() + background_.size() > idleWorkers_ && workers_.size() < maxWorkers_) {
        try {
          const std::size_t slot = workers_.size();
          workers_.emplace_back([this, slot] { workerLoop(slot); });
        } catch (const std::system_error&) {
          // The workers there are take the job in turn; with none it would never run, so it
          // fails with the reason instead.
          if (workers_.empty()) {
            auto& queue = priority == JobPriority::VisibleNow ? visibleNow_ : background_;
            queue.pop_back();
            failUnstarted(*job, std::current_exception());
            return JobHandle(std::move(job));
          }
        }
      }
      wake_.notify_one();
      return JobHandle(std::move(job));
    }
  }
  job->stop.request_stop();
  claim(*job);
  return JobHandle(std::move(job));
}

std::shared_ptr<Job> JobPool::nextJob(std::unique_lock<std::mutex>& lock) {
  ++idleWorkers_;
  wake_.wait(lock, [&] { return closing_ || !visibleNow_.empty() || !background_.empty(); });
  --idleWorkers_;
  std::deque<std::shared_ptr<Job>>& queue = !visibleNow_.empty() ? visibleNow_ : background_;
  if (queue.empty()) return nullptr;  // closing, nothing left
  std::shared_ptr<Job> job = std::move(queue.front());
  queue.pop_front();
  return job;
}

void JobPool::workerLoop(std::size_t slot) {
  std::unique_lock lock(mutex_);
  while (std::shared_ptr<Job> job = nextJob(lock)) {
    running_[slot] = job;
    lock.unlock();
    if (claim(*job)) run(*job);
    job.reset();
    lock.lock();
    running_[slot].reset();
  }
}

}  // namespace habitaro
