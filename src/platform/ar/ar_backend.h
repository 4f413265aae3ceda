#pragma once

#include <vector>

#include "platform/ar/ar_types.h"
#include "platform/world/camera.h"

namespace habitaro {

// The device's AR tracking: where the camera is and which surfaces it has found. The app reaches
// it through its scene (Scene::ar()) and through the session components of platform/ar
// (ArSession, ArPlaneManager, ArRaycastManager), never directly from app code.
//
// A phone backend maps onto the phone's AR SDK like this:
// - Session: the backend owns the SDK's session. ArSession resumes it when the app's AR session
//   object becomes active (AR mode) and pauses it when it becomes inactive, so advance() is only
//   ever called on a running session; the camera permission is asked for before the first resume.
// - advance() is the SDK's per-frame update; its frame becomes cameraFrame(): the camera's pose in
//   the session's world space (y up, metres; the SDK's world turned half a turn about up, so that
//   its camera's -z forward is our +z and its right our -x, as our cameras see), the camera
//   image's intrinsics (focal length and principal point in pixels, image size) and the camera's
//   tracking state (tracking -> Tracking, paused -> Limited, stopped -> None). ArSession turns the
//   intrinsics into the AR camera's vertical field of view.
// - planes() are the SDK's trackable planes whose tracking state is "tracking" and that are not
//   subsumed by another plane. The centre pose, the extents (the bounding rectangle about the
//   centre) and the boundary polygon (in the plane's own x, z) come over as they are; the SDK's
//   plane handle, kept for as long as the plane lives, gives the TrackableId; the
//   horizontal-upward / horizontal-downward / vertical types become PlaneAlignment. A plane that
//   grows keeps its id with a new outline; one that merges into another leaves the list.
// - raycast() is the SDK's hit test limited to hits on planes inside their polygons, sorted by
//   distance, each hit's pose as the SDK gives it (up along the plane's normal).
// The simulated backend (SimulatedArBackend) does the same over a room description.
class ArBackend {
 public:
  virtual ~ArBackend() = default;

  // The app's AR session starts or stops (AR mode is entered or left). Detection and tracking
  // rest in between; a simulated session needs nothing here, since only advance() moves it.
  virtual void resume() {}
  virtual void pause() {}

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
class NoArBackend : public ArBackend {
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
