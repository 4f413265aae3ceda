#include "platform/gestures/twist_rotate.h"

#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/game_object.h"
#include "platform/scene.h"

namespace habitaro {

namespace {

// The clockwise turn from direction `from` to direction `to` on the screen, in degrees within
// (-180, 180]. Screen y is up, so the counter-clockwise angle of atan2 is negated.
float clockwiseDegrees(glm::vec2 from, glm::vec2 to) {
  const float counterClockwise = std::atan2(from.x * to.y - from.y * to.x, glm::dot(from, to));
  return -glm::degrees(counterClockwise);
}

}  // namespace

void TwistRotate::update() {
  const std::vector<Touch>& fingers = fingers_.read(scene());
  const auto touches = followPair(pair_, fingers);
  if (!touches) {
    twisted_ = 0.0f;
    turning_ = false;
    return;
  }
  const auto& [first, second] = *touches;
  const glm::vec2 before = pair_->second.last - pair_->first.last;
  const glm::vec2 now = second.position - first.position;
  if (glm::length(before) >= kMinimumFingerSpanPixels &&
      glm::length(now) >= kMinimumFingerSpanPixels) {
    const float step = clockwiseDegrees(before, now);
    if (turning_) {
      turn(step);
    } else {
      twisted_ += step;
      if (std::abs(twisted_) >= startThresholdDegrees) {
        // The twist so far counts too: the object catches up with the fingers.
        turning_ = true;
        turn(twisted_);
      }
    }
  }
  if (glm::length(now) >= kMinimumFingerSpanPixels) {
    pair_->first.last = first.position;
    pair_->second.last = second.position;
  }
  if (lifted(first) || lifted(second)) pair_.reset();
}

void TwistRotate::turn(float clockwiseDegrees) {
  // Seen from above a clockwise turn is a turn about the downward axis: the object follows the
  // fingers as a camera looking down at it shows them.
  Transform& transform = gameObject().transform();
  const glm::quat about =
      glm::angleAxis(glm::radians(clockwiseDegrees * sensitivity), glm::vec3(0.0f, -1.0f, 0.0f));
  transform.setLocalRotation(glm::normalize(transform.localRotation() * about));
}

void TwistRotate::onDisable() {
  pair_.reset();
}

}  // namespace habitaro
