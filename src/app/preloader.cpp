/*
 * Decodes up to two neighbouring files ahead of time on one worker thread. The owning thread keeps
 * neighbours_. setNeighbours queues jobs under mutex_, and the worker pops them and decodes
 * outside the lock. The worker then posts each result back with a queued call, so jobFinished runs
 * on the Preloader's own thread. take hands over a finished decode only if the file's size and
 * write time are still those stamped before the read. Each job shares an abort flag with its
 * neighbour, and drop sets that flag.
 */
#include "app/preloader.h"

#include <algorithm>
#include <system_error>

namespace vm {

namespace {
constexpr size_t kMaxNeighbours = 2;
}  // namespace

// The worker starts here and sleeps in runWorker until a job is queued or the destructor sets
// stopping_.
Preloader::Preloader(QObject* parent) : QObject(parent), worker_([this] { runWorker(); }) {}

Preloader::~Preloader() {
  // clear first empties the queue and flags any running decode, so join waits only for that decode
  // to return.
  clear();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  worker_.join();
}

// Any error, such as a file that has gone, gives nullopt, and take treats that as a changed file.
std::optional<Preloader::FileStamp> Preloader::stampOf(const std::filesystem::path& path) {
  std::error_code sizeError, timeError;
  FileStamp stamp{std::filesystem::file_size(path, sizeError), std::filesystem::last_write_time(path, timeError)};
  if (sizeError || timeError) return std::nullopt;
  return stamp;
}

void Preloader::setNeighbours(std::vector<std::filesystem::path> paths, const TIOParams& baseParams, DecodeMode mode,
                              std::optional<TRGB> viewBackground) {
  // The list is cut before the wanted test, so a kept neighbour must be among the first two paths.
  if (paths.size() > kMaxNeighbours) paths.resize(kMaxNeighbours);
  // A change of mode or background drops every neighbour, and each path is then queued again with
  // the new settings.
  const auto wanted = [&](const Neighbour& n) {
    return n.mode == mode && n.viewBackground == viewBackground && std::find(paths.begin(), paths.end(), n.path) != paths.end();
  };
  std::erase_if(neighbours_, [&](const Neighbour& n) {
    if (wanted(n)) return false;
    drop(n);
    return true;
  });
  for (const auto& path : paths) {
    // Matching by path alone is enough here: any neighbour left after the erase already has this
    // mode and background.
    const bool known = std::any_of(neighbours_.begin(), neighbours_.end(), [&](const Neighbour& n) { return n.path == path; });
    if (known) continue;
    Job job{nextJobId_++, DecodeRequest{path, baseParams, mode, viewBackground}, std::make_shared<std::atomic<bool>>(false)};
    neighbours_.push_back(Neighbour{path, mode, viewBackground, job.id, job.abort, nullptr});
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(job));
    }
    wake_.notify_one();
  }
}

bool Preloader::take(const std::filesystem::path& path, TIEBitmap& bitmap, TIOParams& params) {
  const auto it = std::find_if(neighbours_.begin(), neighbours_.end(), [&](const Neighbour& n) { return n.path == path; });
  // A failed decode stays in neighbours_ but is never handed out.
  if (it == neighbours_.end() || !it->finished || !it->finished->result.ok) return false;
  if (!it->finished->stamp || stampOf(path) != it->finished->stamp) {
    neighbours_.erase(it);  // the file changed since it was read
    return false;
  }
  // Swap hands over the pixels without a copy, which leaves the entry empty, so it is erased.
  bitmap.Swap(*it->finished->result.bitmap);
  params = it->finished->result.params;
  neighbours_.erase(it);
  return true;
}

void Preloader::clear() {
  for (const Neighbour& n : neighbours_) drop(n);
  neighbours_.clear();
}

// A job not started yet leaves the queue; a running one is told to stop and its result,
// should it still arrive, finds no neighbour to go to.
void Preloader::drop(const Neighbour& neighbour) {
  neighbour.abort->store(true, std::memory_order_relaxed);
  std::lock_guard lock(mutex_);
  // mutex_ guards queue_, which the worker pops from.
  std::erase_if(queue_, [&](const Job& job) { return job.id == neighbour.jobId; });
}

void Preloader::runWorker() {
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      // The predicate covers spurious wake-ups. stopping_ is tested first, so the destructor ends
      // the loop even with jobs still queued.
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (stopping_) return;
      // The job is moved out under the lock and decoded after it is released, so setNeighbours
      // never waits for a decode.
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Stamped before the read, so that a change during the decode also counts.
    auto finished = std::make_shared<Finished>();
    finished->stamp = stampOf(job.request.path);
    finished->result = decodeFile(job.request, job.abort.get());
    if (job.abort->load(std::memory_order_relaxed)) continue;  // abandoned: freed here, off the UI thread
    // The shared_ptr keeps the result alive until the queued call runs. The id lets jobFinished
    // ignore a result whose neighbour was dropped meanwhile.
    QMetaObject::invokeMethod(
        this, [this, id = job.id, finished] { jobFinished(id, finished); }, Qt::QueuedConnection);
  }
}

void Preloader::jobFinished(std::uint64_t jobId, std::shared_ptr<Finished> finished) {
  const auto it = std::find_if(neighbours_.begin(), neighbours_.end(), [&](const Neighbour& n) { return n.jobId == jobId; });
  if (it == neighbours_.end()) return;  // dropped after the decode ended
  it->finished = std::move(finished);
  const std::filesystem::path path = it->path;  // a slot may change the neighbours
  emit decoded(path, it->finished->result.ok);
}

}  // namespace vm
