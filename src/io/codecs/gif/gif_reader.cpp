// The engine's GIF load: frame GIF_ImageIndex composed over the frames before it (or alone,
// with GIF_RAWLoad), the frame count in ImageCount. An index past the last frame loads the
// last frame's composition.
#include "io/codecs/gif/gif_animation.h"
#include "io/codecs/gif/gif_format.h"

namespace vm {

void GIFReadStream(TIEStream& Stream, TIEBitmap& Bitmap, TIOParams& IOParams, TProgressRec& Progress, bool Preview) {
  Progress.report(0);
  const int requested = IOParams.GIF_ImageIndex;
  GifAnimation animation(Stream);
  if (!animation.scan()) return Progress.fail("not a GIF file");
  const int frame = IOParams.GIF_RAWLoad ? requested : std::min(requested, animation.frameCount() - 1);
  animation.describe(frame, IOParams);
  if (animation.index().endsAfterHeader) return Progress.fail("the file ends after its header");
  if (!Preview) {
    if (IOParams.GIF_RAWLoad) animation.rawFrame(frame, Bitmap, IOParams, Progress);
    else animation.frame(frame, Bitmap, IOParams, Progress);
  }
  IOParams.SetImageIndex(requested);
}

}  // namespace vm
