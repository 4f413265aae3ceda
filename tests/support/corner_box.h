#pragma once

#include <string>

#include <glm/vec2.hpp>

#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/ui/rect_transform.h"

namespace habitaro::test_support {

// An object whose rect has its lower-left corner at `min` in the parent's rect and is `size` big
// (anchored and pivoted at the parent's lower-left corner): the widget tests' way to place things.
inline RectTransform& cornerBox(Scene& scene, GameObject& parent, const std::string& name,
                                glm::vec2 min, glm::vec2 size) {
  auto& rect = scene.createObject(name, &parent).addComponent<RectTransform>();
  rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.0f);
  rect.anchoredPosition = min;
  rect.sizeDelta = size;
  return rect;
}

}  // namespace habitaro::test_support
