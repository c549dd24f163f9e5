// Animation playback for multi-image files: shows each frame for its delay and moves to the
// next, looping or stopping after the last. The frames come from a frame source (by default
// the file the view's I/O engine last read) and the waiting from a clock, so tests can drive
// playback without real time.
#pragma once

#include <functional>
#include <memory>

#include "io/io_params.h"

namespace vm {

// The frames of the file being played.
class TIEFrameSource {
 public:
  virtual ~TIEFrameSource() = default;
  virtual int FrameCount() = 0;
  virtual int CurrentFrame() = 0;
  // Shows frame `index` in the view; false when the load was aborted.
  virtual bool LoadFrame(int index) = 0;
  // The delay of the frame shown as the file gives it, in milliseconds (0: none given).
  virtual int FrameDelayMs() = 0;
};

// A one-shot timer.
class PlayClock {
 public:
  virtual ~PlayClock() = default;
  virtual void start(int milliseconds, std::function<void()> onTimeout) = 0;
  virtual void stop() = 0;
  virtual bool active() const = 0;
};

// A frame without a delay (0 or less) is shown for 100 ms.
inline int playDelayMs(int fileDelayMs) { return fileDelayMs <= 0 ? 100 : fileDelayMs; }

// The delay, in milliseconds, of the frame a load just read from an animating file: GIF, WebP,
// AVIF and JPEG XL readers all give it in GIF_DelayTime (hundredths of a second); 0 for
// files of other kinds, whose pages have no delay.
int loadedFrameDelayMs(const TIOParams& params);

class Player {
 public:
  void setSource(TIEFrameSource* source) { source_ = source; }
  void setClock(PlayClock* clock);
  bool Playing() const { return playing_; }
  // Starts or stops the timer when the value changes.
  void SetPlaying(bool v);
  bool PlayLoop = true;
  // (Re)starts the timer with the shown frame's delay; a file with one frame starts none.
  void restart();
  void stop();
  bool timerActive() const { return clock_ && clock_->active(); }

 private:
  void tick();

  TIEFrameSource* source_ = nullptr;
  PlayClock* clock_ = nullptr;
  bool playing_ = false;
  bool loading_ = false;
};

}  // namespace vm
