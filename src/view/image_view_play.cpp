// TImageView: playback of multi-image files. By default the frames are the images of the file
// the view's I/O engine read last, and the clock is a single-shot timer of the UI thread.
#include <QTimer>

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

// The images of the file last read: frame i is image i, reloaded from the file.
class IOFrameSource : public TIEFrameSource {
 public:
  explicit IOFrameSource(TImageView& view) : view_(view) {}
  int FrameCount() override { return view_.IO().Params().ImageCount(); }
  int CurrentFrame() override { return view_.IO().Params().ImageIndex(); }
  bool LoadFrame(int index) override {
    TImageIO& io = view_.IO();
    if (io.Params().FileName.empty()) return false;
    io.Params().SetImageIndex(index);
    return io.LoadFromFile(io.Params().FileName, io.Params().FileType);
  }
  int FrameDelayMs() override { return 0; }

 private:
  TImageView& view_;
};

}  // namespace

void TImageView::SetFrameSource(TIEFrameSource* source) {
  if (!fIOFrames) fIOFrames = std::make_unique<IOFrameSource>(*this);
  fPlayer.setSource(source ? source : fIOFrames.get());
}

void TImageView::SetPlayClock(PlayClock* clock) {
  if (!fOwnClock) fOwnClock = std::make_unique<TimerPlayClock>();
  fPlayer.setClock(clock ? clock : fOwnClock.get());
}

}  // namespace vm
