// Reading the file the user asked for, off the UI thread, so that the window never waits for a
// large file: one worker thread decodes the newest request, and a newer request abandons an
// older one still running (at the reader's next progress report). Progress and the result come
// back to the UI thread by queued calls; those of a superseded request are dropped.
#pragma once

#include <QObject>

#include <atomic>
#include <cstdint>
#include <future>
#include <memory>

#include "document/decode_job.h"
#include "document/worker_queue.h"

namespace vm {

class DocumentLoader : public QObject {
  Q_OBJECT
 public:
  explicit DocumentLoader(QObject* parent = nullptr);
  ~DocumentLoader() override { cancel(); }

  // Starts reading; returns the request's number, which `loaded` names.
  std::uint64_t load(DecodeRequest request);
  // The same for a decode already under way on a thread of its own (the command line's file,
  // decoded while the window was built).
  std::uint64_t adopt(std::future<DecodeResult> decoding);
  // Abandons the current request; nothing more is heard of it.
  void cancel();
  // Whether a request is being read.
  bool busy() const { return fCurrent != 0; }

 signals:
  // Percent done of the current request, as the reader reports it.
  void progress(int percent);
  void loaded(std::uint64_t request, std::shared_ptr<DecodeResult> result);

 private:
  using Decode = std::function<DecodeResult(std::uint64_t request, const std::atomic<bool>& abort)>;
  std::uint64_t start(Decode decode);
  void finished(std::uint64_t request, std::shared_ptr<DecodeResult> result);

  std::uint64_t fNext = 1;
  std::uint64_t fCurrent = 0;  // 0: none
  std::shared_ptr<std::atomic<bool>> fAbort;
  WorkerQueue fWorker;  // last, so that it is joined before the rest goes
};

}  // namespace vm
