// Decoding ahead: while an image is shown, its neighbours in the folder (the next and the
// previous one) are decoded on one worker thread, so that stepping to them needs no decode.
//
// The worker owns each job's engine and bitmap; a finished bitmap reaches the UI thread by a
// queued call and is kept there until taken. At most two results are kept, and a result or
// job for a path that is no longer a neighbour is dropped: a running one is abandoned through
// its abort flag, never waited for. All members are called on the thread that owns the object.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "document/decode_job.h"
#include "document/worker_queue.h"

namespace vm {

class Preloader : public QObject {
  Q_OBJECT

 public:
  explicit Preloader(QObject* parent = nullptr);
  // Abandons the running job and joins the worker, which stops at the reader's next progress
  // report.
  ~Preloader() override { clear(); }

  // The images to decode ahead, most wanted first; only the first two are taken. Each is
  // decoded from a copy of `baseParams` (the load options) in `mode`, with the view's
  // background as the PNG preset (see DecodeRequest). Paths already decoded or on their way
  // in the same mode with the same background are kept; every other result or job is
  // dropped. After a change of load options, call clear() first so that nothing decoded with
  // the old ones is kept.
  void setNeighbours(std::vector<std::filesystem::path> paths, const TIOParams& baseParams, DecodeMode mode,
                     std::optional<TRGB> viewBackground = std::nullopt);
  // Whether `path` is being decoded ahead (its result not arrived yet).
  bool decoding(const std::filesystem::path& path) const;
  // Hands over the decode of `path` (the picture is not copied) and forgets it. Null while
  // the decode is not done, when it failed, and when the file's size or modification time
  // changed since it was read (the stale result is then dropped).
  std::shared_ptr<DecodeResult> take(const std::filesystem::path& path);
  // Drops every result and abandons every job.
  void clear();

 signals:
  // A decode ahead finished; `ok` tells whether take can hand it over.
  void decoded(const std::filesystem::path& path, bool ok);

 private:
  // A file's size and modification time, read before it is decoded.
  struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type modified;
    bool operator==(const FileStamp&) const = default;
  };
  // What the worker hands back for one job.
  struct Finished {
    std::optional<FileStamp> stamp;
    DecodeResult result;
  };
  // A neighbour as the UI thread knows it: on its way (no result yet) or decoded.
  struct Neighbour {
    std::filesystem::path path;
    DecodeMode mode = DecodeMode::Auto;
    std::optional<TRGB> viewBackground;
    std::uint64_t jobId = 0;
    std::shared_ptr<std::atomic<bool>> abort;
    std::shared_ptr<Finished> finished;
  };

  static std::optional<FileStamp> stampOf(const std::filesystem::path& path);
  void jobFinished(std::uint64_t jobId, std::shared_ptr<Finished> finished);
  void drop(const Neighbour& neighbour);

  std::vector<Neighbour> neighbours_;
  std::uint64_t nextJobId_ = 1;
  WorkerQueue worker_;  // last, so that it is joined before the rest goes
};

}  // namespace vm
