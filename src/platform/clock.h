#pragma once

#include <chrono>

namespace habitaro {

// Source of time for the frame loop: real in the app, stepped by hand in tests and scenarios.
class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds of real time since the clock was made.
  virtual double realTime() const = 0;
  // Called once at the start of each frame: the duration of the frame that just ended.
  virtual double frameDelta() = 0;
};

class RealClock : public Clock {
 public:
  // The first frame has no predecessor; it is taken to last one nominal frame.
  static constexpr double kFirstFrameDelta = 1.0 / 60.0;
  // A stall (a debugger, a blocking load) must not turn into one huge step of every motion.
  static constexpr double kMaxFrameDelta = 1.0 / 3.0;

  RealClock();
  double realTime() const override;
  double frameDelta() override;

 private:
  std::chrono::steady_clock::time_point start_;
  double lastFrameStart_ = -1.0;
};

// Every frame lasts `delta` seconds; real time advances with the frames plus what a test adds.
class SteppedClock : public Clock {
 public:
  explicit SteppedClock(double delta = 1.0 / 60.0) : delta_(delta) {}
  void setDelta(double delta) { delta_ = delta; }
  double delta() const { return delta_; }
  void advanceRealTime(double seconds) { realTime_ += seconds; }
  double realTime() const override { return realTime_; }
  double frameDelta() override;

 private:
  double delta_;
  double realTime_ = 0.0;
  bool firstFrame_ = true;
};

}  // namespace habitaro
