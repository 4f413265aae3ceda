#pragma once

#include <vector>

#include "platform/ar/ar_types.h"
#include "platform/world/camera.h"

namespace habitaro {

// The device's AR tracking: where the camera is and which surfaces it has found. The app reaches
// it through its scene (Scene::ar()) and through the session components of platform/ar
// (ArSession, ArPlaneManager, ArRaycastManager), never directly from app code.
//
// A phone backend maps onto the phone's AR SDK like this: advance() is the SDK's per-frame update
// (the session's frame with its camera pose, image intrinsics and tracking state becomes
// cameraFrame()); planes() are the SDK's trackable planes whose tracking state is "tracking" and
// that are not subsumed by another plane (centre pose, extents and boundary polygon come over as
// they are; the SDK's horizontal-upward / horizontal-downward / vertical types become
// PlaneAlignment); raycast() is the SDK's hit test limited to hits inside a plane's polygon, sorted
// by distance. The simulated backend (SimulatedArBackend) does the same over a room description.
class ArBackend {
 public:
  virtual ~ArBackend() = default;

  // The session ran `deltaSeconds` more: tracking and detection move on. Called once a frame
  // while the app's AR session is active, never while it is paused.
  virtual void advance(double deltaSeconds) = 0;
  virtual TrackingState trackingState() const = 0;
  virtual ArCameraFrame cameraFrame() const = 0;
  // The planes detected so far.
  virtual const std::vector<ArPlane>& planes() const = 0;
  // Every hit of `ray` on a detected plane inside its outline, nearest first, into `hits`
  // (cleared first). Whether anything was hit.
  virtual bool raycast(const Ray& ray, std::vector<ArRaycastHit>& hits) const = 0;
};

// A device without AR: no tracking, no planes, no hits.
class NoArBackend final : public ArBackend {
 public:
  void advance(double) override {}
  TrackingState trackingState() const override { return TrackingState::None; }
  ArCameraFrame cameraFrame() const override { return {}; }
  const std::vector<ArPlane>& planes() const override { return planes_; }
  bool raycast(const Ray&, std::vector<ArRaycastHit>& hits) const override {
    hits.clear();
    return false;
  }

 private:
  std::vector<ArPlane> planes_;
};

}  // namespace habitaro
