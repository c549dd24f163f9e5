// Worker threads for row-parallel kernels. The calling thread takes part in the work and is
// the only one that reports progress; it waits for every worker before it returns, so a kernel
// never outlives the call that started it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <thread>

namespace vm {

// Threads the kernels may use for an image of `pixels` pixels: one below
// ImageProcThreadsMinSize, else the smaller of ImageProcMaxThreads and the processor count.
int workerThreadsFor(int64_t pixels);
// The processor count (DefaultCoresCount, asked from the system on first use; 1 when unknown).
int processorCores();

// Runs body(begin, end) over [0, count) in runs of `grain` items on up to `threads` threads.
// An exception thrown by a run stops the others and is rethrown on the calling thread.
void parallelFor(int count, int threads, int grain, const std::function<void(int begin, int end)>& body);

// Counts units of work done on any thread and reports a percentage of `total` through
// `report` when it changes, from the thread that created it only. ByCount reports
// trunc(done x 100 / total) after each unit; ByIndex reports the index of the unit just done,
// trunc((done - 1) x 100 / total), as row-by-row loops that report "after row y" do. The count
// never passes the whole units of `total`, so work done twice (rows two bands share) cannot
// report more than the finished job.
class RowProgress {
 public:
  enum Counting { ByCount, ByIndex };

  RowProgress(double total, std::function<void(int)> report, Counting counting = ByCount)
      : report_(std::move(report)), owner_(std::this_thread::get_id()) {
    measure(total, counting);
  }
  // Sets what the percentage is of, before any unit is added (the resampler picks it when it
  // knows which path serves the image).
  void measure(double total, Counting counting) {
    total_ = total;
    counting_ = counting;
  }
  void add(int64_t units = 1);

 private:
  double total_ = 0;
  Counting counting_ = ByCount;
  std::function<void(int)> report_;
  std::thread::id owner_;
  std::atomic<int64_t> done_{0};
  int last_ = -1;
};

}  // namespace vm
