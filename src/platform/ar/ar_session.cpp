#include "platform/ar/ar_session.h"

#include <cmath>

#include "platform/ar/ar_backend.h"
#include "platform/game_object.h"
#include "platform/scene.h"

namespace habitaro {

void ArSession::onEnable() {
  scene().ar().resume();
}

void ArSession::onDisable() {
  scene().ar().pause();
}

void ArSession::update() {
  ArBackend& ar = scene().ar();
  ar.advance(scene().time().deltaTime);
  if (!camera) {
    if (!warnedUnwired_)
      scene().log().warning("ArSession: camera is not wired; nothing follows the device");
    warnedUnwired_ = true;
    return;
  }
  const ArCameraFrame frame = ar.cameraFrame();
  // A device that cannot track leaves the camera where it stands.
  if (frame.trackingState == TrackingState::None) return;
  Transform& transform = camera->gameObject().transform();
  transform.setPosition(frame.pose.position);
  transform.setRotation(frame.pose.rotation);
  // The lens: the vertical field of view that the image height and focal length give.
  const CameraIntrinsics& lens = frame.intrinsics;
  if (lens.focalLength.y > 0.0f && lens.imageSize.y > 0) {
    camera->fieldOfView = glm::degrees(
        2.0f * std::atan(0.5f * static_cast<float>(lens.imageSize.y) / lens.focalLength.y));
  }
}

void ArSession::remapRefs(const EntityRemap& remap) {
  camera.remap(remap);
}

}  // namespace habitaro
