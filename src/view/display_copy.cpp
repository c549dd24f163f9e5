/*
 * Prepares a display-ready copy of an image in the background: takeDisplayRows expands any pixel
 * format to 24-bit RGB, a worker thread runs the colour transform over the copy row by row, and
 * the result comes back through a queued call to the receiver. DisplayCopy keys the copy on the
 * image's size, format, first-scanline address and transform. A generation counter, bumped by
 * drop, lets deliver ignore results of replaced jobs, and drop cancels and joins the worker before
 * state is cleared.
 */
#include "view/display_copy.h"

#include <cstring>
#include <vector>

#include "image/row_convert.h"
#include "proc/parallel_rows.h"
#include "view/span_kernels.h"

namespace vm {
namespace {

// Rows per run of the threads: small enough that a cancelled job stops soon.
constexpr int kRowsPerRun = 16;

// The thread count scales with the image's pixel count.
int threadsFor(const TIEBitmap& image) { return workerThreadsFor(int64_t(image.Width()) * image.Height()); }

}  // namespace

std::unique_ptr<TIEBitmap> takeDisplayRows(const TIEBitmap& image) {
  auto copy = std::make_unique<TIEBitmap>();
  // Null for an empty image or a failed allocation; callers take null as no copy.
  if (image.IsEmpty() || !copy->Allocate(image.Width(), image.Height(), ie24RGB)) return nullptr;
  const TIEPixelFormat format = image.PixelFormat();
  RowContext context;
  context.palette = image.PaletteBuffer();
  parallelFor(image.Height(), threadsFor(image), kRowsPerRun, [&](int begin, int end) {
    for (int y = begin; y < end; ++y) {
      // 24-bit RGB rows are copied as they are; other formats convert with the palette held in
      // context.
      if (format == ie24RGB)
        std::memcpy(copy->Scanline(y), image.Scanline(y), size_t(image.Width()) * 3);
      else
        rowToRGB24(format, image.Scanline(y), reinterpret_cast<TRGB*>(copy->Scanline(y)), image.Width(), context);
    }
  });
  return copy;
}

bool convertDisplayRows(TIEBitmap& copy, const DisplayTransform& transform, const std::atomic<bool>& cancel) {
  const int width = copy.Width();
  parallelFor(copy.Height(), threadsFor(copy), kRowsPerRun, [&](int begin, int end) {
    // Each run has its own 32-bit buffer for the transform; the row is widened, transformed, then
    // written back into the same row, low byte first.
    std::vector<uint32_t> pixels(static_cast<size_t>(width));
    for (int y = begin; y < end && !cancel.load(std::memory_order_relaxed); ++y) {
      uint8_t* row = copy.Scanline(y);
      convertRun24To32(row, pixels.data(), size_t(width));
      transform.Apply(pixels.data(), size_t(width));
      for (int x = 0; x < width; ++x, row += 3) {
        row[0] = uint8_t(pixels[size_t(x)]);
        row[1] = uint8_t(pixels[size_t(x)] >> 8);
        row[2] = uint8_t(pixels[size_t(x)] >> 16);
      }
    }
  });
  // False when cancelled, even if every row was done, so a cancelled copy is never delivered.
  return !cancel.load();
}

DisplayCopy::DisplayCopy(std::function<void()> onReady)
    : fOnReady(std::move(onReady)), fReceiver(std::make_unique<QObject>()) {}

DisplayCopy::~DisplayCopy() { drop(); }

DisplayCopy::Source DisplayCopy::sourceOf(const TIEBitmap& image, const DisplayTransform* transform) {
  return {image.Width(), image.Height(), image.PixelFormat(), image.IsEmpty() ? nullptr : image.Scanline(0), transform};
}

bool DisplayCopy::covers(const TIEBitmap& image, const DisplayTransform* transform) const {
  // A null source transform never covers, so after drop nothing matches until start sets a new
  // source.
  return fSource.transform && fSource == sourceOf(image, transform);
}

const TIEBitmap* DisplayCopy::readyFor(const TIEBitmap& image, const DisplayTransform* transform) const {
  return fCopy && covers(image, transform) ? fCopy.get() : nullptr;
}

void DisplayCopy::drop() {
  // Bumping the generation first makes any result the old worker already queued stale for deliver.
  ++fGeneration;
  if (fCancel) fCancel->store(true);
  // The cancel flag is set first, so the worker stops after its current row and the join is short.
  if (fWorker.joinable()) fWorker.join();
  fCancel.reset();
  fCopy.reset();
  fSource = {};
}

void DisplayCopy::start(const TIEBitmap& image, std::shared_ptr<const DisplayTransform> transform) {
  // Nothing to do without a transform, for an empty image, or when the current source already
  // matches, whether its copy is ready, in progress or could not be had.
  if (!transform || image.IsEmpty() || covers(image, transform.get())) return;
  drop();
  fSource = sourceOf(image, transform.get());
  // A copy that cannot be had leaves the painter converting spans (covers() stays true, so it
  // is not tried again for this picture).
  std::shared_ptr<TIEBitmap> copy = takeDisplayRows(image);
  if (!copy) return;
  fCancel = std::make_shared<std::atomic<bool>>(false);
  // The copy, transform and cancel flag are held by shared pointer, so they outlive drop's reset
  // of the members for as long as the thread needs them.
  fWorker = std::thread([this, receiver = fReceiver.get(), generation = fGeneration, copy, transform, cancel = fCancel] {
    try {
      if (!convertDisplayRows(*copy, *transform, *cancel)) return;
    } catch (const std::exception&) {
      return;  // no memory for a row buffer: the painter keeps converting spans
    }
    // The queued call runs deliver on the receiver's thread, with this job's generation to tell it
    // apart.
    QMetaObject::invokeMethod(
        receiver, [this, generation, copy] { deliver(generation, copy); }, Qt::QueuedConnection);
  });
}

void DisplayCopy::deliver(uint64_t generation, std::shared_ptr<const TIEBitmap> copy) {
  if (generation != fGeneration) return;
  // The worker has already posted and is ending, so this join only reclaims the thread.
  if (fWorker.joinable()) fWorker.join();
  fCopy = std::move(copy);
  if (fOnReady) fOnReady();
}

}  // namespace vm
