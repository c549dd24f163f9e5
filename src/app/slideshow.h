// The slideshow's pacing: a number of turns, one picture each, with a pause after every
// picture, driven by a timer so the window stays responsive between pictures.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace vm {

class Slideshow : public QObject {
  Q_OBJECT
 public:
  explicit Slideshow(QObject* parent = nullptr);

  // Shows turn 0 now, then each next turn after the delay; after the last turn's delay (or
  // at the first turn that finds stopRequested true) runs finished.
  void start(int turns, std::function<void(int turn)> show, std::function<bool()> stopRequested,
             std::function<void()> finished);
  // Ends a running slideshow at once (finished runs).
  void stop();
  bool running() const { return fRunning; }
  void setDelay(int ms) { fDelayMs = ms; }
  int delay() const { return fDelayMs; }

 private:
  void tick();
  void finish();

  QTimer fTimer;
  int fDelayMs = 2000;
  int fTurn = 0;
  int fTurns = 0;
  bool fRunning = false;
  std::function<void(int)> fShow;
  std::function<bool()> fStopRequested;
  std::function<void()> fFinished;
};

}  // namespace vm
