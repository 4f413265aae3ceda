#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"

namespace habitaro {

// Keeps the viewer's studio set (the floor it stands on and the backdrop it curves into) level
// with the bottom of the model. The viewer moves the model's centre to the world origin, so
// where its bottom is depends on the model and on the user's scaling: after every frame's
// fitting, centering and gestures (late update) the set's height becomes the lowest point of
// the model's renderers, where the contact shadow is drawn too. Its other coordinates stay.
//
// The floor lies a hair under that point: a model whose bottom is flat (a rug, a board lying on
// its face) would otherwise share its plane with the floor, and the two would fight over the
// depth buffer in stripes across the model.
class StudioFloor : public Component {
 public:
  // How far under the model's lowest point the floor lies, as a share of the model's largest
  // extent: well over the depth buffer's step at the viewer's camera distance, far under a pixel.
  static constexpr float kSinkOfSize = 1e-3f;

  // The viewer root whose model the floor follows.
  Ref<GameObject> modelRoot;

  void lateUpdate() override;
  void remapRefs(const EntityRemap& remap) override { modelRoot.remap(remap); }
};

}  // namespace habitaro
