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

// Counts units of work done on any thread and reports trunc(done x 100 / total) through
// `report` when the percentage changes, from the thread that created it only.
class RowProgress {
 public:
  RowProgress(double total, std::function<void(int)> report)
      : total_(total), report_(std::move(report)), owner_(std::this_thread::get_id()) {}
  void add(int64_t units = 1);

 private:
  double total_;
  std::function<void(int)> report_;
  std::thread::id owner_;
  std::atomic<int64_t> done_{0};
  int last_ = -1;
};

}  // namespace vm
