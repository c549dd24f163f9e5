/*
 * A single-shot timer paces the turns. tick asks for a picture and waits. pictureShown starts the
 * delay, and its timeout calls tick again. When the turns run out or a stop is requested, finish
 * stops the timer and runs the finished callback.
 */
#include "app/slideshow.h"

namespace vm {

Slideshow::Slideshow(QObject* parent) : QObject(parent) {
  fTimer.setSingleShot(true);
  connect(&fTimer, &QTimer::timeout, this, &Slideshow::tick);
}

void Slideshow::start(int turns, std::function<void(int)> show, std::function<bool()> stopRequested,
                      std::function<void()> finished) {
  fTimer.stop();
  fTurn = 0;
  fTurns = turns;
  fShow = std::move(show);
  fStopRequested = std::move(stopRequested);
  fFinished = std::move(finished);
  fRunning = true;
  tick();
}

void Slideshow::tick() {
  if (!fRunning) return;
  // With zero turns, finish runs at once inside start.
  if (fTurn >= fTurns || fStopRequested()) {
    finish();
    return;
  }
  fWaiting = true;
  fShow(fTurn++);
}

void Slideshow::pictureShown() {
  // A second report for the same turn starts no second timer.
  if (!fRunning || !fWaiting) return;
  fWaiting = false;
  fTimer.start(fDelayMs);
}

void Slideshow::stop() {
  if (fRunning) finish();
}

void Slideshow::finish() {
  fTimer.stop();
  fRunning = false;
  fWaiting = false;
  if (fFinished) fFinished();
}

}  // namespace vm
