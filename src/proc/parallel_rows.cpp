/*
 * Picks thread counts from the global settings and runs ranges of rows on those threads.
 * parallelFor hands out runs of `grain` items from an atomic counter to the calling thread and to
 * up to threads − 1 workers. It records the first exception, stops the remaining runs, and
 * rethrows that exception once every worker has joined. RowProgress::add counts from any thread
 * but reports only on the thread that owns it.
 */
#include "proc/parallel_rows.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <system_error>
#include <vector>

#include "image/global_settings.h"

namespace vm {

int processorCores() {
  int& cores = IEGlobalSettings().DefaultCoresCount;
  // The value is kept in the global setting, so the system is asked only once; a
  // hardware_concurrency of 0 becomes 1.
  if (cores < 1) cores = std::max(1u, std::thread::hardware_concurrency());
  return cores;
}

int workerThreadsFor(int64_t pixels) {
  const auto& settings = IEGlobalSettings();
  if (pixels < settings.ImageProcThreadsMinSize) return 1;
  return std::max(1, std::min(settings.ImageProcMaxThreads, processorCores()));
}

void parallelFor(int count, int threads, int grain, const std::function<void(int, int)>& body) {
  if (count <= 0) return;
  grain = std::max(grain, 1);
  // There are never more threads than runs: 10 items with a grain of 4 make 3 runs, so at most 3
  // threads.
  threads = std::clamp(threads, 1, (count + grain - 1) / grain);
  if (threads == 1) {
    body(0, count);
    return;
  }

  std::atomic<int> next{0};
  std::atomic<bool> failed{false};
  std::exception_ptr error;
  std::mutex errorLock;
  // Runs taken from a shared counter balance the threads when rows cost unequal time.
  auto work = [&] {
    while (!failed.load(std::memory_order_relaxed)) {
      const int begin = next.fetch_add(grain);
      if (begin >= count) break;
      try {
        body(begin, std::min(count, begin + grain));
      } catch (...) {
        std::lock_guard lock(errorLock);
        if (!error) error = std::current_exception();
        failed = true;
      }
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(size_t(threads - 1));
  for (int i = 1; i < threads; ++i) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones running share the work
    }
  }
  work();
  for (auto& worker : workers) worker.join();
  if (error) std::rethrow_exception(error);
}

void RowProgress::add(int64_t units) {
  const int64_t done = done_.fetch_add(units, std::memory_order_relaxed) + units;
  if (!report_ || std::this_thread::get_id() != owner_ || total_ <= 0) return;
  // ByIndex subtracts one: with a total of 10.5 and 3 rows done, counted is min(3, 10) − 1 = 2,
  // and 2 × 100 / 10.5 reports 19 percent.
  const double counted = std::min(double(done), std::floor(total_)) - (counting_ == ByIndex ? 1 : 0);
  const int percent = int(std::max(counted, 0.0) * 100 / total_);
  if (percent != last_) report_(last_ = percent);
}

}  // namespace vm
