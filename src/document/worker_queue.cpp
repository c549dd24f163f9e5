/*
 * Runs a single thread that waits on a condition variable for posted jobs and runs them one at a
 * time, in posting order.
 */
#include "document/worker_queue.h"

namespace vm {

WorkerQueue::WorkerQueue() : thread_([this] { runJobs(); }) {}

WorkerQueue::~WorkerQueue() {
  {
    std::lock_guard lock(mutex_);
    queue_.clear();
    // stopping_ makes runJobs return at its next check even when jobs are left. The queue is
    // cleared here so that none of them runs, and join waits only for the job already running.
    stopping_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void WorkerQueue::post(std::uint64_t id, std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Job{id, std::move(job)});
  }
  wake_.notify_one();
}

void WorkerQueue::withdraw(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  std::erase_if(queue_, [id](const Job& job) { return job.id == id; });
}

void WorkerQueue::withdrawAll() {
  std::lock_guard lock(mutex_);
  queue_.clear();
}

void WorkerQueue::runJobs() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // The job runs with the mutex released, so post and withdraw on the owner's thread never wait
    // for a decode.
    job.run();
  }
}

}  // namespace vm
