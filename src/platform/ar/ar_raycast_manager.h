#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "platform/ar/ar_types.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/world/camera.h"

namespace habitaro {

// Hit tests from a point of the screen (pixels, origin bottom-left) through `camera` (the AR
// camera) against the detected planes of the scene's ArBackend, inside their outlines only,
// nearest first, into `hits` (cleared first). Whether anything was hit.
class ArRaycastManager : public Component {
 public:
  Ref<Camera> camera;

  bool Raycast(glm::vec2 screenPoint, std::vector<ArRaycastHit>& hits) const;
  void remapRefs(const EntityRemap& remap) override;

 private:
  // A tap a frame would otherwise repeat the warning.
  mutable bool warnedUnwired_ = false;
};

}  // namespace habitaro
