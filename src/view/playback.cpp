#include "view/playback.h"

#include "io/file_types.h"

namespace vm {

int loadedFrameDelayMs(const TIOParams& params) {
  switch (params.FileType) {
    case ioGIF:
    case ioWEBP:
    case ioAVIF:
    case ioJXL: return params.GIF_DelayTime * 10;
    default: return 0;
  }
}

void Player::setClock(PlayClock* clock) {
  if (clock_) clock_->stop();
  clock_ = clock;
  if (playing_) restart();
}

void Player::SetPlaying(bool v) {
  if (v == playing_) return;
  playing_ = v;
  if (v)
    restart();
  else
    stop();
}

void Player::stop() {
  if (clock_) clock_->stop();
}

void Player::restart() {
  stop();
  if (!playing_ || !source_ || !clock_ || loading_) return;
  if (source_->FrameCount() < 2) return;
  clock_->start(playDelayMs(source_->FrameDelayMs()), [this] { tick(); });
}

void Player::tick() {
  stop();
  if (!source_) return;
  const int count = source_->FrameCount(), current = source_->CurrentFrame();
  const bool wrap = current >= count - 1;
  // The load raises the view's image change, which would restart the timer before the frame
  // is known to be good; the restart happens here instead.
  loading_ = true;
  const bool loaded = source_->LoadFrame(wrap ? 0 : current + 1);
  loading_ = false;
  if (wrap && !PlayLoop) {
    SetPlaying(false);
    return;
  }
  // An aborted frame stops the playback timer for good.
  if (loaded) restart();
}

}  // namespace vm
