/*
 * Keeps a list of neighbour records on the UI thread. Each record holds a job on one WorkerQueue
 * and an abort flag shared with that job. setNeighbours drops the records no longer wanted and
 * posts a decode for each new path. The worker's result comes back through a queued jobFinished,
 * which files it on its record by job id; a result whose record is gone is discarded. take hands
 * over a finished result that is still current and removes its record.
 */
#include "document/preloader.h"

#include <algorithm>
#include <system_error>

namespace vm {

namespace {
constexpr size_t kMaxNeighbours = 2;
}  // namespace

Preloader::Preloader(QObject* parent) : QObject(parent) {}

std::optional<Preloader::FileStamp> Preloader::stampOf(const std::filesystem::path& path) {
  std::error_code sizeError, timeError;
  // Both calls take an error_code, so a missing or unreadable file gives nullopt rather than an
  // exception.
  FileStamp stamp{std::filesystem::file_size(path, sizeError), std::filesystem::last_write_time(path, timeError)};
  if (sizeError || timeError) return std::nullopt;
  return stamp;
}

void Preloader::setNeighbours(std::vector<std::filesystem::path> paths, const TIOParams& baseParams, DecodeMode mode,
                              std::optional<TRGB> viewBackground) {
  // Paths past the second are cut before matching, so any records held for them are dropped too.
  if (paths.size() > kMaxNeighbours) paths.resize(kMaxNeighbours);
  const auto wanted = [&](const Neighbour& n) {
    // A record is kept only when its path, mode and background all match; the base params are not
    // compared.
    return n.mode == mode && n.viewBackground == viewBackground && std::find(paths.begin(), paths.end(), n.path) != paths.end();
  };
  std::erase_if(neighbours_, [&](const Neighbour& n) {
    if (wanted(n)) return false;
    drop(n);
    return true;
  });
  for (const auto& path : paths) {
    // Matching by path alone is enough here, since records with another mode or background were
    // just erased.
    const bool known = std::any_of(neighbours_.begin(), neighbours_.end(), [&](const Neighbour& n) { return n.path == path; });
    if (known) continue;
    const std::uint64_t id = nextJobId_++;
    auto abort = std::make_shared<std::atomic<bool>>(false);
    neighbours_.push_back(Neighbour{path, mode, viewBackground, id, abort, nullptr});
    worker_.post(id, [this, id, abort, request = DecodeRequest{path, baseParams, mode, viewBackground}] {
      // Stamped before the read, so that a change during the decode also counts.
      auto finished = std::make_shared<Finished>();
      finished->stamp = stampOf(request.path);
      finished->result = decodeFile(request, abort.get());
      if (abort->load(std::memory_order_relaxed)) return;  // abandoned: freed here, off the UI thread
      QMetaObject::invokeMethod(
          this, [this, id, finished] { jobFinished(id, finished); }, Qt::QueuedConnection);
    });
  }
}

bool Preloader::decoding(const std::filesystem::path& path) const {
  return std::any_of(neighbours_.begin(), neighbours_.end(),
                     [&](const Neighbour& n) { return n.path == path && !n.finished; });
}

std::shared_ptr<DecodeResult> Preloader::take(const std::filesystem::path& path) {
  const auto it = std::find_if(neighbours_.begin(), neighbours_.end(), [&](const Neighbour& n) { return n.path == path; });
  if (it == neighbours_.end() || !it->finished || !it->finished->result.ok) return nullptr;
  // A missing stamp, or any change in size or modification time, makes the result stale; the
  // record is erased either way.
  const bool current = it->finished->stamp && stampOf(path) == it->finished->stamp;  // else the file changed
  std::shared_ptr<Finished> finished = std::move(it->finished);
  neighbours_.erase(it);
  if (!current) return nullptr;
  // The aliasing constructor shares ownership of the whole Finished while pointing at its result,
  // so the bitmap lives as long as the caller holds the pointer.
  return std::shared_ptr<DecodeResult>(finished, &finished->result);
}

void Preloader::clear() {
  for (const Neighbour& n : neighbours_) drop(n);
  neighbours_.clear();
}

// A job not started yet leaves the queue; a running one is told to stop and its result,
// should it still arrive, finds no neighbour to go to.
void Preloader::drop(const Neighbour& neighbour) {
  neighbour.abort->store(true, std::memory_order_relaxed);
  worker_.withdraw(neighbour.jobId);
}

void Preloader::jobFinished(std::uint64_t jobId, std::shared_ptr<Finished> finished) {
  const auto it = std::find_if(neighbours_.begin(), neighbours_.end(), [&](const Neighbour& n) { return n.jobId == jobId; });
  if (it == neighbours_.end()) return;  // dropped after the decode ended
  it->finished = std::move(finished);
  const std::filesystem::path path = it->path;  // a slot may change the neighbours
  emit decoded(path, it->finished->result.ok);
}

}  // namespace vm
