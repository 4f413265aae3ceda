#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

class ObjectSelectAndMove;

// Keeps the top-down camera over the selected model, looking straight down with the AR camera's
// heading, so that screen up is the user's forward: drags measured through it move the model the
// way the finger goes. Its height is `YaxesOffset` times the model's scale ratio since its first
// selection (a world height, not one above the model). With nothing selected it stays put.
class prepondicularCamera : public Component {
 public:
  Ref<ObjectSelectAndMove> osam;
  Ref<GameObject> arCam;  // the AR camera's object
  float YaxesOffset = 3.0f;

  void update() override;
  void remapRefs(const EntityRemap& remap) override;

  // Heading of `rotation` about the up axis in degrees: 0 along +z, positive toward +x. A camera
  // looking straight up or down takes the heading of its top edge.
  static float headingDegrees(const glm::quat& rotation);
};

}  // namespace habitaro
