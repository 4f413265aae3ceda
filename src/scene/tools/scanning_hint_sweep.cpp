/*
 * Turns accumulated frame time into a phase from 0 to 1, then places the phone and sets the dots'
 * alpha from it. Enabling restarts the clock and poses at once, before the first update.
 */
#include "scene/tools/scanning_hint_sweep.h"

#include <cmath>

#include <glm/gtc/constants.hpp>

#include "platform/scene.h"

namespace habitaro {

void ScanningHintSweep::onEnable() {
  elapsed_ = 0.0f;
  pose();
}

void ScanningHintSweep::update() {
  elapsed_ += static_cast<float>(scene().time().deltaTime);
  if (periodSeconds > 0.0f) elapsed_ = std::fmod(elapsed_, periodSeconds);
  pose();
}

void ScanningHintSweep::pose() {
  if (!phone) return;
  const float phase = periodSeconds > 0.0f ? elapsed_ / periodSeconds : 0.0f;
  const float x = amplitude * std::sin(glm::two_pi<float>() * phase);
  // A slight lift at the ends of the sweep, as a hand turning the phone would give it.
  const float lift = 12.0f * std::abs(std::sin(glm::two_pi<float>() * phase));
  phone->anchoredPosition = glm::vec2(x, lift);
  for (const Ref<Graphic>& dot : dots) {
    if (!dot) continue;
    const auto* rect = dot->gameObject().getComponent<RectTransform>();
    if (!rect) continue;
    // Both positions must be measured from the same horizontal origin. A dot lightRadius away
    // glows at exp(-1), about 0.37, so with the defaults its alpha is 0.35 + 0.65 * 0.37 = 0.59.
    const float distance = (rect->anchoredPosition.x - x) / lightRadius;
    const float glow = std::exp(-distance * distance);
    dot->color.a = dotAlphaResting + (dotAlphaLit - dotAlphaResting) * glow;
  }
}

void ScanningHintSweep::remapRefs(const EntityRemap& remap) {
  phone.remap(remap);
  for (Ref<Graphic>& dot : dots)
    dot.remap(remap);
}

}  // namespace habitaro
