// The slideshow's pacing: a number of turns, one picture each, with a pause after every
// picture, driven by a timer so the window stays responsive between pictures. A picture may
// take a while to arrive (it is read on a worker): the pause starts when it is there.
#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

namespace vm {

class Slideshow : public QObject {
  Q_OBJECT
 public:
  explicit Slideshow(QObject* parent = nullptr);

  // Asks for turn 0 now, then for each next turn once the picture asked for is there
  // (pictureShown) and the delay has passed; after the last turn's delay (or at the first turn
  // that finds stopRequested true) runs finished.
  void start(int turns, std::function<void(int turn)> show, std::function<bool()> stopRequested,
             std::function<void()> finished);
  // The picture of the turn asked for is shown (or could not be): the pause begins.
  void pictureShown();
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
  bool fWaiting = false;  // for the picture of the turn asked for
  std::function<void(int)> fShow;
  std::function<bool()> fStopRequested;
  std::function<void()> fFinished;
};

}  // namespace vm
