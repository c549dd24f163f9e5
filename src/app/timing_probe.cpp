/*
 * Measures the real program by hooking the form's OnViewPainted callback. timeFirstFrame prints
 * once and then quits. timeBrowsing keeps one BrowseRun shared by its paint callback and its timer
 * lambdas. After each counted frame it schedules a Right key press to the view, and it times from
 * that press to the next paint that shows an image. It quits after the given number of steps.
 */
#include "app/timing_probe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/form18.h"
#include "app/process_clock.h"
#include "vect/image_vect.h"

namespace vm {
namespace {

void quitSoon() {
  std::fflush(stdout);
  // The exit is queued with a zero timer instead of being called inside the paint callback, so the
  // current paint returns first. stdout is flushed so the timings reach a pipe before the process
  // ends.
  QTimer::singleShot(0, [] { QApplication::exit(0); });
}

struct BrowseRun {
  BrowseRun(int steps, int paceMs) : steps(steps), paceMs(paceMs) {}
  int steps, paceMs, done = 0;
  QElapsedTimer sincePress;
  bool waiting = false;
  std::vector<double> times;
};

void pressNext(TForm18& form, const std::shared_ptr<BrowseRun>& run) {
  run->sincePress.start();
  run->waiting = true;
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
  QApplication::sendEvent(form.ImageVect1, &press);
}

}  // namespace

void timeFirstFrame(TForm18& form, bool expectImage) {
  form.OnViewPainted = [&form, expectImage] {
    // While an image is expected, paints of the still-empty view leave the hook in place.
    if (expectImage && form.ImageVect1->IsEmpty2()) return;
    form.OnViewPainted = nullptr;
    std::printf("first frame: %.1f ms\n", millisecondsSinceProcessStart());
    quitSoon();
  };
}

void timeBrowsing(TForm18& form, int steps, int paceMs) {
  auto run = std::make_shared<BrowseRun>(steps, paceMs);
  form.OnViewPainted = [&form, run] {
    if (form.ImageVect1->IsEmpty2()) return;
    if (run->waiting) {
      run->waiting = false;
      // Nanoseconds divided by 1e6 give fractional milliseconds, so 12,500,000 ns prints "12.5
      // ms".
      run->times.push_back(run->sincePress.nsecsElapsed() / 1e6);
      std::printf("next image: %.1f ms\n", run->times.back());
    } else if (!run->times.empty() || run->done > 0) {
      // The first frame passes through with no times and done at 0. Later unrequested repaints are
      // dropped, so they neither count as a step nor schedule an extra press.
      return;  // a repaint that no key press asked for
    }
    // done counts the first frame plus each timed frame, so steps = 3 quits on the fourth counted
    // paint, after three presses. With an even count, the median is the upper of the two middle
    // times.
    if (run->done++ == run->steps) {
      std::vector<double> sorted = run->times;
      std::sort(sorted.begin(), sorted.end());
      if (!sorted.empty()) std::printf("next image median: %.1f ms\n", sorted[sorted.size() / 2]);
      form.OnViewPainted = nullptr;
      quitSoon();
      return;
    }
    QTimer::singleShot(run->paceMs, &form, [&form, run] { pressNext(form, run); });
  };
}

}  // namespace vm
