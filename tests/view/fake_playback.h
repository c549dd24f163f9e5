// A clock that fires only when told, and frames whose delays the test chooses.
#pragma once

#include <functional>
#include <vector>

#include "view/playback.h"

namespace vm::test {

// Starts only record: each start appends its delay and keeps the callback until fire runs it, stop
// drops it, so active is true only between a start and the next stop or fire.
class FakeClock : public PlayClock {
 public:
  void start(int ms, std::function<void()> onTimeout) override {
    delays.push_back(ms);
    pending = std::move(onTimeout);
  }
  void stop() override { pending = nullptr; }
  bool active() const override { return pending != nullptr; }
  void fire() {
    // The callback is moved out before it runs, so a start made from inside it installs the next
    // pending callback instead of having it wiped afterwards.
    auto f = std::move(pending);
    pending = nullptr;
    if (f) f();
  }
  std::vector<int> delays;  // every start, in order
  std::function<void()> pending;
};

class FakeFrames : public TIEFrameSource {
 public:
  explicit FakeFrames(std::vector<int> delaysMs, std::function<void()> onLoad = {})
      : delays(std::move(delaysMs)), onLoad_(std::move(onLoad)) {}
  int FrameCount() override { return int(delays.size()); }
  int CurrentFrame() override { return current; }
  bool LoadFrame(int index) override {
    shown.push_back(index);
    // A load of failAt is still recorded in shown, but it returns false, leaves current as it was
    // and does not call onLoad_.
    if (index == failAt) return false;
    current = index;
    if (onLoad_) onLoad_();
    return true;
  }
  int FrameDelayMs() override { return delays[size_t(current)]; }
  std::vector<int> delays, shown;
  int current = 0, failAt = -1;

 private:
  std::function<void()> onLoad_;
};

}  // namespace vm::test
