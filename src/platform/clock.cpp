#include "platform/clock.h"

#include <algorithm>

namespace habitaro {

RealClock::RealClock() : start_(std::chrono::steady_clock::now()) {}

double RealClock::realTime() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

double RealClock::frameDelta() {
  const double now = realTime();
  const double delta = lastFrameStart_ < 0.0 ? kFirstFrameDelta : now - lastFrameStart_;
  lastFrameStart_ = now;
  return std::clamp(delta, 0.0, kMaxFrameDelta);
}

double SteppedClock::frameDelta() {
  // Real time moves with the frames; the first frame starts at zero.
  if (!firstFrame_) realTime_ += delta_;
  firstFrame_ = false;
  return delta_;
}

}  // namespace habitaro
