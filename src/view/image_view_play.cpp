// TImageView: playback of multi-image files. By default the frames are the images of the file
// the view's I/O engine read last, and the clock is a single-shot timer of the UI thread.
#include <QTimer>

#include "io/codecs/gif/gif_animation.h"
#include "io/file_types.h"
#include "view/image_view.h"

namespace vm {
namespace {

class TimerPlayClock : public PlayClock {
 public:
  TimerPlayClock() {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (onTimeout_) onTimeout_();
    });
  }
  void start(int milliseconds, std::function<void()> onTimeout) override {
    onTimeout_ = std::move(onTimeout);
    timer_.start(milliseconds);
  }
  void stop() override { timer_.stop(); }
  bool active() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
  std::function<void()> onTimeout_;
};

// The images of the file last read. A GIF plays through an animation kept open, so that each
// frame is composed over the one before instead of from the first; other multi-image files
// load image i from the file again. Each frame shown counts as a load of the view.
class IOFrameSource : public TIEFrameSource {
 public:
  explicit IOFrameSource(TImageView& view) : view_(view) {}

  int FrameCount() override {
    GifAnimation* gif = animation();
    return gif ? gif->frameCount() : params().ImageCount();
  }
  int CurrentFrame() override { return params().ImageIndex(); }
  bool LoadFrame(int index) override {
    TImageIO& io = view_.IO();
    if (params().FileName.empty()) return false;
    GifAnimation* gif = animation();
    if (!gif) {
      params().SetImageIndex(index);
      return io.LoadFromFile(params().FileName, params().FileType);
    }
    const bool loaded = gif->frame(index, *view_.IEBitmap(), &params());
    params().SetImageIndex(index);
    view_.SetUpdateReason(ieurIO);
    view_.Update();
    view_.ImageChange(0);
    return loaded;
  }
  // A new load may have replaced the file: the animation is opened again when needed.
  void forget() { gif_.reset(); }
  // GIF delays are in hundredths of a second.
  int FrameDelayMs() override { return params().FileType == ioGIF ? params().GIF_DelayTime * 10 : 0; }

 private:
  TIOParams& params() { return view_.IO().Params(); }
  // The open animation of the GIF last read, or nullptr for other files.
  GifAnimation* animation() {
    const TIOParams& p = params();
    if (p.FileType != ioGIF || p.FileName.empty()) return nullptr;
    if (!gif_ || gifPath_ != p.FileName) {
      gif_ = std::make_unique<GifAnimation>();
      gifPath_ = p.FileName;
      if (!gif_->open(p.FileName)) gif_ = std::make_unique<GifAnimation>();  // no frames
    }
    return gif_.get();
  }

  TImageView& view_;
  std::unique_ptr<GifAnimation> gif_;
  std::filesystem::path gifPath_;
};

}  // namespace

void TImageView::SetFrameSource(TIEFrameSource* source) {
  if (!fIOFrames) fIOFrames = std::make_unique<IOFrameSource>(*this);
  fPlayer.setSource(source ? source : fIOFrames.get());
}

void TImageView::fileLoaded() { static_cast<IOFrameSource*>(fIOFrames.get())->forget(); }

void TImageView::SetPlayClock(PlayClock* clock) {
  if (!fOwnClock) fOwnClock = std::make_unique<TimerPlayClock>();
  fPlayer.setClock(clock ? clock : fOwnClock.get());
}

}  // namespace vm
