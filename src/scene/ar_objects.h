#pragma once

#include "content/my_ar_api.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/ar/ar_raycast_manager.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/simulated_camera_controls.h"
#include "platform/scene.h"
#include "platform/world/camera.h"

namespace habitaro {

// The camera picture of the simulated room, and the visuals of the detected planes.
constexpr int kArRoomLayer = 13;
constexpr int kArPlanesLayer = 14;

// The camera view's side of the scene.
struct ArObjects {
  Ref<GameObject> session;       // the AR session: active only in AR mode
  Ref<GameObject> origin;        // the session origin below the session, carrying the AR camera
  Ref<GameObject> sceneObjects;  // holds what is placed in the room; active only in AR mode
  Ref<Camera> camera;            // "ArCamera": draws the room and the placed models
  // The session's components on `session`, in update order: the session first, so that the
  // camera pose and the detected planes are current when the others run.
  Ref<ArSession> arSession;
  Ref<ArPlaneManager> planeManager;
  Ref<ArRaycastManager> raycastManager;
  // On the origin, disabled: the window switches on walking through the simulated room.
  Ref<SimulatedCameraControls> cameraControls;
  Ref<GameObject> trackables;   // "Trackables" below the origin: the plane visuals
  Ref<GameObject> planePrefab;  // "ArPlanePrefab": the template of the plane visuals (inactive)
};

// Builds the AR session with its components, the session origin with its camera and the AR
// content holder, and makes the placed models' parent (`models.ArSceneHolder`) a child of that
// holder, so that placed models show only in AR mode.
ArObjects buildArObjects(Scene& scene, MyArApi& models);

}  // namespace habitaro
