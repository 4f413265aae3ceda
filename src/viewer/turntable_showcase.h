#pragma once

#include <filesystem>
#include <memory>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/ui/raw_image.h"
#include "platform/world/camera.h"

namespace habitaro {

// Fills a turntable with the models of an asset bundle and shows it through a raw image while
// that image is on screen.
//
// At start it loads every prefab asset of `furnitureBundle` through the glTF import and builds
// each, inactive, as a child of `TurntableRoot` (the object with the dObjecRotation, kept
// inactive until then), each with a BoxCollider around it so that it stands on one contact
// shadow. A missing or unreadable bundle, or a model that fails, is logged as a warning and
// leaves that model out (no bundle set leaves them all out without a word); the root then wakes
// with what there is (with nothing, it warns itself).
//
// Every frame (late, before drawing) the turntable follows `image`: while the image is active in
// the hierarchy the root is active and `TurntableCamera` draws it into a render texture of the
// image's size on screen, which the image shows; otherwise the root is inactive (so it neither
// spins nor reads the pointer) and the camera draws nothing. When the model shown changes, the
// camera is placed to frame it: looking down at `pitchDegrees`, far enough that the cylinder the
// spinning model sweeps, with the contact shadow around its foot, fills `fill` of the picture's
// height or width, whichever comes first.
class TurntableShowcase : public Component {
 public:
  std::filesystem::path furnitureBundle;
  Ref<GameObject> TurntableRoot;
  Ref<Camera> TurntableCamera;
  Ref<RawImage> image;
  float pitchDegrees = 14.0f;
  float fill = 0.84f;
  // The render texture's longer side at most, pixels.
  int largestSide = 1024;

  void start() override;
  void lateUpdate() override;
  void remapRefs(const EntityRemap& remap) override;

  // Whether loading has ended (whatever came of it).
  bool loaded() const { return loaded_; }

 private:
  Routine loadFurniture();
  Routine loadModel(std::shared_ptr<class AssetBundle> bundle, std::string name);
  // A render texture of the image's size on screen; false while the image has no size yet.
  bool fitTarget();
  void frame(const GameObject& model);

  bool loaded_ = false;
  Ref<GameObject> framed_;
  float framedAspect_ = 0.0f;
};

}  // namespace habitaro
