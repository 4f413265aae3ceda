#include "platform/gestures/pinch_scale.h"

#include <cmath>

#include <glm/geometric.hpp>

#include "platform/game_object.h"
#include "platform/scene.h"

namespace habitaro {

void PinchScale::update() {
  const std::vector<Touch>& fingers = fingers_.read(scene());
  const auto touches = followPair(pair_, fingers);
  if (!touches) {
    scaling_ = false;
    return;
  }
  const auto& [first, second] = *touches;
  const float span = glm::distance(first.position, second.position);
  if (!scaling_) {
    const float startSpan = glm::distance(pair_->first.anchor, pair_->second.anchor);
    const float threshold = startThresholdInches * scene().screen().dotsPerInch;
    if (std::abs(span - startSpan) >= threshold) {
      // Scale from the span at the press: the way to the threshold is not lost.
      scaling_ = true;
      pair_->first.last = pair_->first.anchor;
      pair_->second.last = pair_->second.anchor;
    }
  }
  const float lastSpan = glm::distance(pair_->first.last, pair_->second.last);
  if (scaling_ && lastSpan >= kMinimumFingerSpanPixels && span >= kMinimumFingerSpanPixels) {
    scaleBy(span / lastSpan);
  }
  if (span >= kMinimumFingerSpanPixels) {
    pair_->first.last = first.position;
    pair_->second.last = second.position;
  }
  if (lifted(first) || lifted(second)) pair_.reset();
}

void PinchScale::scaleBy(float spanRatio) {
  // The ratio raised to the sensitivity: frames multiply up to the same scale however the pinch
  // is split into them, 1 follows the fingers exactly, and the scale never reaches 0 or flips.
  Transform& transform = gameObject().transform();
  transform.setLocalScale(transform.localScale() * std::pow(spanRatio, sensitivity));
}

void PinchScale::onDisable() {
  pair_.reset();
}

}  // namespace habitaro
