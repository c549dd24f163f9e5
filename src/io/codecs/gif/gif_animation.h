// GifAnimation: plays a GIF file frame by frame.
//
// It walks the file once to find its frames, keeps the file open, and composes frame k by
// drawing frames over the canvas of the frame shown before: playing an animation from start
// to end decodes every frame once (going backwards starts again from frame 0). Each picture
// is the one the engine's load gives for ImageIndex k (the composition over the frames before
// it, in the last frame's pixel format; a one-frame file gives the frame alone).
//
//   GifAnimation animation;
//   if (animation.open(path))
//     for (int k = 0; k < animation.frameCount(); ++k) {
//       animation.frame(k, bitmap);   // show it, then wait animation.delay(k) hundredths
//     }
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "io/codec.h"
#include "io/codecs/gif/gif_composer.h"
#include "io/codecs/gif/gif_format.h"
#include "io/codecs/gif/gif_frame.h"

namespace vm {

class GifAnimation {
 public:
  GifAnimation() = default;
  // Plays a stream the caller keeps alive (the engine's load uses this form).
  explicit GifAnimation(TIEStream& stream) : stream_(&stream) {}

  // Opens a file; false when it cannot be read or holds no GIF (lastError() says why).
  bool open(const std::filesystem::path& fileName);
  // Walks the stream's blocks; false when it holds no GIF.
  bool scan();

  int frameCount() const { return int(index_.frames.size()); }
  // Frame k's delay in hundredths of a second (0 when k is no frame).
  int delay(int k) const { return k >= 0 && k < frameCount() ? index_.frames[size_t(k)].delay : 0; }
  int screenWidth() const { return index_.screen.width; }
  int screenHeight() const { return index_.screen.height; }
  const GifFileIndex& index() const { return index_; }

  // The picture of frame k and, when params is given, what loading that frame reports
  // (screen, frame data, comments, ImageCount). False on damaged data (see lastError()).
  bool frame(int k, TIEBitmap& bitmap, TIOParams* params = nullptr);
  // The same, with the engine's parameters and progress record (which also says why it failed).
  bool frame(int k, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress);
  // Frame k alone, not composed, positioned by GIF_XPos and GIF_YPos.
  bool rawFrame(int k, TIEBitmap& bitmap, TIOParams& params, TProgressRec& progress);
  // Fills params as loading frame k would, without decoding pixels: a composed frame (not
  // GIF_RAWLoad, two or more frames) reports the canvas, as the load's picture is.
  void describe(int k, TIOParams& params) const;

  const std::string& lastError() const { return lastError_; }

 private:
  // Describes frame k in params; false (and a failure) when there is no such frame.
  bool start(int k, TIOParams& params, TProgressRec& progress) const;
  void describeCanvas(TIOParams& params) const;
  GifFrameCheck check(int k, TProgressRec& progress) const;
  bool decode(int k, const TIOParams& params, TProgressRec& progress);
  bool composeUpTo(int k, const TIOParams& params, TProgressRec& progress);

  std::unique_ptr<TIEStream> ownedStream_;
  TIEStream* stream_ = nullptr;
  GifFileIndex index_;
  GifComposer composer_;
  int composed_ = -1;  // the frame the composer's canvas shows, -1 for none
  std::vector<uint8_t> indices_;
  std::string lastError_;
};

}  // namespace vm
