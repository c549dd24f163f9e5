// One worker thread that runs jobs in the order they were posted. A job not started yet can be
// withdrawn; a running one is never interrupted from outside (a decode polls its own abort
// flag). Destruction withdraws what is waiting and joins the thread once the running job ends.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace vm {

class WorkerQueue {
 public:
  WorkerQueue();
  WorkerQueue(const WorkerQueue&) = delete;
  WorkerQueue& operator=(const WorkerQueue&) = delete;
  ~WorkerQueue();

  void post(std::uint64_t id, std::function<void()> job);
  void withdraw(std::uint64_t id);
  void withdrawAll();

 private:
  struct Job {
    std::uint64_t id = 0;
    std::function<void()> run;
  };
  void runJobs();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace vm
