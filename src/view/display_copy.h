// The shown image converted once for the display: a 24-bit copy of its colours in the display's
// profile, made on worker threads, so that paints and scrolls of a profiled image cost what raw
// ones do instead of converting every span they paint. The alpha plane is not copied: the
// painter borrows the image's (RenderOptions::alphaSource).
//
// Thread safety: the job never reads the image. Its rows are copied (as 24-bit RGB, through the
// row converters) into the copy on the calling thread when the job starts, while the image is
// settled between two events; the worker threads then convert that copy in place. So an edit,
// a load or an undo may change the image at any time: the owner only has to drop() the copy when
// it learns of the change. drop() cancels a running job and waits for it (a job stops within a
// few rows), and every finished job is delivered by a queued call that carries the generation it
// was started for, so a stale copy is never taken. The destructor cancels and waits too, and
// calls still queued die with it: no job outlives its owner.
#pragma once

#include <QObject>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "image/bitmap.h"
#include "image/color_management.h"

namespace vm {

// The two steps of making a copy. The image's rows as 24-bit RGB, on the calling thread and
// helpers it waits for (null when there is no memory for them).
std::unique_ptr<TIEBitmap> takeDisplayRows(const TIEBitmap& image);
// Converts those rows in place through `transform`, as the painter converts its spans, on the
// calling thread and helpers; stops within a few rows once `cancel` is raised (then false).
bool convertDisplayRows(TIEBitmap& copy, const DisplayTransform& transform, const std::atomic<bool>& cancel);

class DisplayCopy {
 public:
  // Made on the thread that paints; finished copies come back to it by queued calls, and
  // `onReady` runs there once one is taken.
  explicit DisplayCopy(std::function<void()> onReady);
  ~DisplayCopy();
  DisplayCopy(const DisplayCopy&) = delete;
  DisplayCopy& operator=(const DisplayCopy&) = delete;

  // Starts converting `image` through `transform` unless the copy of that picture through that
  // transform is ready or being made (or could not be made); drops any other copy first.
  void start(const TIEBitmap& image, std::shared_ptr<const DisplayTransform> transform);
  // Frees the copy and cancels a running job.
  void drop();
  // The finished copy when it was made of this picture (size, format, pixel block) through this
  // transform; null otherwise.
  const TIEBitmap* readyFor(const TIEBitmap& image, const DisplayTransform* transform) const;
  // Whether the copy of this picture through this transform is ready or being made.
  bool covers(const TIEBitmap& image, const DisplayTransform* transform) const;
  bool ready() const { return fCopy != nullptr; }
  bool busy() const { return fWorker.joinable(); }

 private:
  // What a copy was made of: the picture's layout and pixel block, and the transform.
  struct Source {
    int width = 0, height = 0;
    TIEPixelFormat format = ienull;
    const uint8_t* firstRow = nullptr;
    const DisplayTransform* transform = nullptr;
    bool operator==(const Source&) const = default;
  };
  static Source sourceOf(const TIEBitmap& image, const DisplayTransform* transform);
  void deliver(uint64_t generation, std::shared_ptr<const TIEBitmap> copy);

  std::function<void()> fOnReady;
  std::unique_ptr<QObject> fReceiver;  // on the painting thread; queued deliveries die with it
  Source fSource;  // of the copy that is ready or being made
  std::shared_ptr<const TIEBitmap> fCopy;
  // Raised by drop(); read by the running job between runs of rows.
  std::shared_ptr<std::atomic<bool>> fCancel;
  uint64_t fGeneration = 0;
  std::thread fWorker;
};

}  // namespace vm
