#include "main/scenario_world.h"

#include <cmath>

#include <glm/glm.hpp>

namespace habitaro {

double headingDegrees(const glm::quat& rotation) {
  const glm::dvec3 forward = glm::dquat(rotation) * glm::dvec3(0.0, 0.0, 1.0);
  double radians = 0.0;
  if (std::hypot(forward.x, forward.z) > 1e-6) {
    radians = std::atan2(forward.x, forward.z);
  } else {
    // Right is forward turned a quarter toward +x about up: (cos h, 0, -sin h).
    const glm::dvec3 right = glm::dquat(rotation) * glm::dvec3(1.0, 0.0, 0.0);
    radians = std::atan2(-right.z, right.x);
  }
  double degrees = glm::degrees(radians);
  if (degrees < 0.0) degrees += 360.0;
  return degrees >= 360.0 ? 0.0 : degrees;
}

double headingDistance(double a, double b) {
  const double apart = std::fmod(std::abs(a - b), 360.0);
  return apart > 180.0 ? 360.0 - apart : apart;
}

}  // namespace habitaro
