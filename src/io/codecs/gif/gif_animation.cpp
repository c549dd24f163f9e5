/*
 * Indexes a GIF stream once, then produces frame pictures from it: a frame alone (rawFrame), or a
 * frame composed over all the frames before it. open, or the stream constructor, supplies stream_,
 * and scan fills index_. describe, start and check report frame data and failures through
 * TIOParams and TProgressRec. Composition keeps GifComposer's canvas and composed_ between calls.
 * A later frame therefore draws only the frames after composed_, while an earlier one resets and
 * starts again from frame 0.
 */
#include "io/codecs/gif/gif_animation.h"

#include <algorithm>

#include "image/exception.h"
#include "io/codecs/gif/gif_frame.h"

namespace vm {

bool GifAnimation::open(const std::filesystem::path& fileName) {
  // Clears the last error and the composed canvas before opening; index_ is replaced only when
  // scan runs.
  lastError_.clear();
  composer_.reset();
  composed_ = -1;
  try {
    ownedStream_ = std::make_unique<TIEFileStream>(fileName, TIEFileStream::Mode::Read);
  } catch (const EIEException& e) {
    lastError_ = e.what();
    return false;
  }
  stream_ = ownedStream_.get();
  return scan();
}

bool GifAnimation::scan() {
  composer_.reset();
  composed_ = -1;
  if (!stream_ || !indexGifFile(*stream_, index_)) {
    // A more specific message already recorded is kept.
    if (lastError_.empty()) lastError_ = "not a GIF file";
    return false;
  }
  return true;
}

void GifAnimation::describe(int k, TIOParams& params) const {
  setGifScreenParams(index_.screen, params);
  params.GIF_Comments = index_.comments;
  // Screen data, comments and ImageCount are filled even when k is out of range.
  params.SetImageCount(frameCount());
  if (k < 0 || k >= frameCount()) return;
  setGifFrameParams(index_.screen, index_.frames[size_t(k)], params);
  if (!params.GIF_RAWLoad && frameCount() > 1) describeCanvas(params);
}

// A composed picture covers the whole canvas: the screen, at least the first frame's size.
void GifAnimation::describeCanvas(TIOParams& params) const {
  // Reached only with two or more frames, so front() exists.
  const GifFrame& first = index_.frames.front();
  params.GIF_Action = ioGIF_DrawBackground;
  params.GIF_XPos = params.GIF_YPos = 0;
  params.Width = params.OriginalWidth = std::max(index_.screen.width, first.width);
  params.Height = params.OriginalHeight = std::max(index_.screen.height, first.height);
}

bool GifAnimation::start(int k, TIOParams& params, TProgressRec& progress) const {
  describe(k, params);
  if (k >= 0 && k < frameCount()) return true;
  progress.fail(frameCount() == 0 ? "the file holds no image" : "the file has no frame " + std::to_string(k));
  return false;
}

// Checks frame k before it is decoded: a frame over the limit or larger than the data behind
// it fails through progress.
GifFrameCheck GifAnimation::check(int k, TProgressRec& progress) const {
  const GifFrame& frame = index_.frames[size_t(k)];
  const GifFrameCheck result = checkGifFrame(*stream_, frame);
  if (result == GifFrameCheck::OverLimit) progress.failOverLimit(frame.width, frame.height);
  if (result == GifFrameCheck::Implausible) progress.fail("frame " + std::to_string(k) + " is larger than the data behind it");
  return result;
}

// Frame k's indices into indices_ (left empty for a frame without pixels).
bool GifAnimation::decode(int k, const TIOParams& params, TProgressRec& progress) {
  const GifFrame& frame = index_.frames[size_t(k)];
  indices_.clear();
  const GifFrameCheck checked = check(k, progress);
  // indices_ stays empty for an Empty frame. composeUpTo passes that on as null, so the composer
  // only applies the previous disposal and records this frame's.
  if (checked == GifFrameCheck::Empty) return true;
  if (checked != GifFrameCheck::Ok) return false;
  if (!decodeGifFrame(*stream_, frame, index_.screen, params, indices_)) {
    progress.fail("the image data of frame " + std::to_string(k) + " are damaged");
    return false;
  }
  return true;
}

bool GifAnimation::composeUpTo(int k, const TIOParams& params, TProgressRec& progress) {
  // Going back resets the canvas. When k equals composed_, the loop below does nothing because the
  // canvas already shows k. With composed_ 3, k 5 draws frames 4 and 5, and k 2 redraws frames 0
  // to 2.
  if (k < composed_) {
    composer_.reset();
    composed_ = -1;
  }
  for (int j = composed_ + 1; j <= k; ++j) {
    // A decode failure leaves composed_ at the last drawn frame, which the canvas still shows.
    if (!decode(j, params, progress)) return false;
    const GifFrame& frame = index_.frames[size_t(j)];
    if (!composer_.draw(index_.screen, frame, indices_.empty() ? nullptr : indices_.data())) {
      // A failed canvas allocation resets, so the next call starts over from frame 0.
      composer_.reset();
      composed_ = -1;
      progress.failOverLimit(std::max(index_.screen.width, frame.width), std::max(index_.screen.height, frame.height));
      return false;
    }
    composed_ = j;
    // With k 4, this reports 0, 20, 40, 60 and 80 as frames 0 to 4 are drawn; composed_ is set
    // first, so an abort keeps the frames already drawn.
    progress.report(j * 100 / (k + 1));
    if (progress.aborted()) return false;
  }
  return true;
}

bool GifAnimation::frame(int k, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress) {
  if (!start(k, params, progress)) return false;
  const GifFrame& frame = index_.frames[size_t(k)];
  // A one-frame file is returned as the frame alone, not composed.
  if (frameCount() == 1) return rawFrame(k, bitmap, params, progress);
  if (!composeUpTo(k, params, progress)) return false;
  bitmap.Assign(composer_.canvas());
  bitmap.SetPixelFormat(gifFramePixelFormat(index_.screen, frame, params.NativePixelFormat));
  // Reports the canvas even under GIF_RAWLoad, since the picture returned is the canvas.
  describeCanvas(params);
  return true;
}

bool GifAnimation::frame(int k, TIEBitmap& bitmap, TIOParams* params) {
  lastError_.clear();
  TIOParams own;
  bool aborting = false;
  TProgressRec progress;
  progress.Aborting = &aborting;
  progress.ErrorText = &lastError_;
  // A local abort flag turns an aborted composition into false. Without params, the reports go to
  // a throwaway TIOParams.
  return frame(k, bitmap, params ? *params : own, progress) && !aborting;
}

bool GifAnimation::rawFrame(int k, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress) {
  if (!start(k, params, progress)) return false;
  const GifFrame& frame = index_.frames[size_t(k)];
  const GifFrameCheck checked = check(k, progress);
  // An Empty frame is reported as a failure here, then returns false below along with the other
  // non-Ok results.
  if (checked == GifFrameCheck::Empty) progress.fail("frame " + std::to_string(k) + " has no pixels");
  if (checked != GifFrameCheck::Ok) return false;
  switch (readGifFrameBitmap(*stream_, frame, index_.screen, params, bitmap)) {
    case GifFrameRead::NoMemory: progress.failOverLimit(frame.width, frame.height); return false;
    case GifFrameRead::Damaged:
      progress.fail("the image data of frame " + std::to_string(k) + " are damaged");
      return false;
    case GifFrameRead::Ok: break;
  }
  return true;
}

}  // namespace vm
