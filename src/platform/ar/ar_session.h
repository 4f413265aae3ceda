#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/world/camera.h"

namespace habitaro {

class ArBackend;

// The AR session of the scene: while its object is active (the app's AR mode) it runs the
// scene's ArBackend each frame and puts `camera` (the AR camera, on the session origin) where the
// device's camera is, with the lens the session reports. It resumes the backend when it is enabled
// in an active object and pauses it when either goes. It must be the first component of its
// object, so that the pose is current when the other components of that object update.
class ArSession : public Component {
 public:
  Ref<Camera> camera;

  void onEnable() override;
  void update() override;
  void onDisable() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  bool warnedUnwired_ = false;
};

}  // namespace habitaro
