#pragma once

namespace habitaro {

// The selection's and the placement's time limits compare sums of frame durations, which carry
// rounding: a hold of 30 frames of 1/60 s must count as the half second it is.
constexpr double kFrameTimeSlack = 1e-6;

constexpr bool atLeast(double elapsed, double limit) {
  return elapsed >= limit - kFrameTimeSlack;
}
constexpr bool greaterThan(double elapsed, double limit) {
  return elapsed > limit + kFrameTimeSlack;
}
constexpr bool lessThan(double elapsed, double limit) {
  return elapsed < limit - kFrameTimeSlack;
}

}  // namespace habitaro
