/*
 * Runs each decode as a job on the worker queue, tagged with a request number. A new request first
 * cancels the previous one: it sets that request's abort flag, withdraws queued jobs and clears
 * fCurrent. Progress and results come back through queued calls and are emitted only while their
 * number still equals fCurrent.
 */
#include "document/document_loader.h"

namespace vm {

DocumentLoader::DocumentLoader(QObject* parent) : QObject(parent) {}

std::uint64_t DocumentLoader::load(DecodeRequest request) {
  return start([this, request = std::move(request)](std::uint64_t id, const std::atomic<bool>& abort) {
    // Queued to the UI thread, where a superseded request's reports are dropped.
    return decodeFile(request, &abort, [this, id](int percent) {
      QMetaObject::invokeMethod(
          this, [this, id, percent] {
            if (id == fCurrent) emit progress(percent);
          },
          Qt::QueuedConnection);
    });
  });
}

std::uint64_t DocumentLoader::adopt(std::future<DecodeResult> decoding) {
  auto shared = std::make_shared<std::future<DecodeResult>>(std::move(decoding));
  // The future is held by a shared pointer because std::function needs a copyable callable and a
  // future is move-only. get() blocks the worker until the start-up thread ends, and cancel does
  // not cut that wait short; its result is then dropped by the abort check in start.
  return start([shared](std::uint64_t, const std::atomic<bool>&) { return shared->get(); });
}

std::uint64_t DocumentLoader::start(Decode decode) {
  cancel();
  // Numbers start at 1, so 0 in fCurrent can mean that no request is running.
  const std::uint64_t id = fNext++;
  fCurrent = id;
  fAbort = std::make_shared<std::atomic<bool>>(false);
  fWorker.post(id, [this, id, abort = fAbort, decode = std::move(decode)] {
    auto result = std::make_shared<DecodeResult>(decode(id, *abort));
    if (abort->load(std::memory_order_relaxed)) return;  // abandoned: freed here, off the UI thread
    QMetaObject::invokeMethod(
        this, [this, id, result] { finished(id, result); }, Qt::QueuedConnection);
  });
  return id;
}

void DocumentLoader::cancel() {
  if (fAbort) fAbort->store(true, std::memory_order_relaxed);
  fWorker.withdrawAll();
  fCurrent = 0;
}

void DocumentLoader::finished(std::uint64_t request, std::shared_ptr<DecodeResult> result) {
  if (request != fCurrent) return;
  fCurrent = 0;
  emit loaded(request, std::move(result));
}

}  // namespace vm
