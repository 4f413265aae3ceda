#pragma once

#include <glm/vec3.hpp>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/ui/rect_transform.h"
#include "platform/world/camera.h"

namespace habitaro {

// Keeps the viewer's model standing in sight above the viewer page's bottom UI (its hint and its
// "View in your room" button) at every scale. The viewer grows and shrinks the model about its
// centre, which it keeps at the world origin, so a model enlarged by a drag reaches down behind
// that UI and off the bottom edge. After every frame's fitting, centering and gestures (late
// update) this lowers the camera along its own up axis, from `homePosition`, just as far as keeps
// the lowest corner of the model's box on screen at `bottomUi`'s top plus a `margin`; while
// the model's foot is above that line the camera stays at home. The camera keeps its heading
// and its distance along the view, so the model still grows about the same point of the screen
// above its foot, as a shopper zooming in on a product expects.
//
// Sits on the viewer camera's object. Without `modelRoot`, a model, or a bottomUi active in the
// hierarchy, the bottom edge of the camera's viewport is the line.
class ViewerFraming : public Component {
 public:
  Ref<GameObject> modelRoot;
  Ref<RectTransform> bottomUi;
  glm::vec3 homePosition{0.0f};
  // Between the line and the model's lowest point, as a share of the viewport's height.
  float margin = 0.0f;

  void lateUpdate() override;
  void remapRefs(const EntityRemap& remap) override;
};

}  // namespace habitaro
