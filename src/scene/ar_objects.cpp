#include "scene/ar_objects.h"

#include "platform/ar/dotted_plane_visual.h"
#include "scene/ar_room_scenery.h"

namespace habitaro {

ArObjects buildArObjects(Scene& scene, MyArApi& models) {
  ArObjects ar;
  scene.layers().setName(kArRoomLayer, "ArRoom");
  scene.layers().setName(kArPlanesLayer, "ArPlanes");
  GameObject& session = scene.createObject("ArSessionObject");
  session.setActive(false);
  ar.session = session;

  // The origin is wired beside the session and never switched, but it sits below the session so
  // that its camera draws only while the session runs: in UI mode the opaque pages cover the
  // whole view, and a full-screen 3D pass under them would cost most of a frame for nothing.
  GameObject& origin = scene.createObject("ArSessionOriginObject", &session);
  ar.origin = origin;
  GameObject& cameraObject = scene.createObject("ArCamera", &origin);
  auto& camera = cameraObject.addComponent<Camera>();
  const LayerNames& layers = scene.layers();
  camera.cullingMask = layers.maskOf("Default") | layers.maskOf("ArArticlesLayer") |
                       layers.maskOf("ArRoom") | layers.maskOf("ArPlanes");
  // The camera view is the app's column in a wide window, as the overlay over it.
  camera.screenFit = ScreenFit::PortraitColumn;
  // Seen only where nothing of the room is drawn: a device without a simulated room.
  camera.clearColor = Color{0.16f, 0.16f, 0.17f, 1.0f};
  ar.camera = camera;

  // The camera picture of the simulated room, made the first time the camera view opens.
  GameObject& room = scene.createObject("ArRoom", &session);
  room.setLayer(kArRoomLayer);
  room.addComponent<ArRoomScenery>();

  GameObject& trackables = scene.createObject("Trackables", &origin);
  ar.trackables = trackables;
  // Each detected plane shows as a copy of this, shaped to its outline.
  GameObject& planePrefab = scene.createObject("ArPlanePrefab", &session);
  planePrefab.setLayer(kArPlanesLayer);
  addDottedPlaneVisual(planePrefab);
  planePrefab.setActive(false);
  ar.planePrefab = planePrefab;

  auto& arSession = session.addComponent<ArSession>();
  arSession.camera = camera;
  ar.arSession = arSession;
  auto& planeManager = session.addComponent<ArPlaneManager>();
  planeManager.planePrefab = planePrefab;
  planeManager.trackablesParent = trackables;
  ar.planeManager = planeManager;
  auto& raycastManager = session.addComponent<ArRaycastManager>();
  raycastManager.camera = camera;
  ar.raycastManager = raycastManager;
  auto& controls = origin.addComponent<SimulatedCameraControls>();
  controls.setEnabled(false);
  ar.cameraControls = controls;

  GameObject& sceneObjects = scene.createObject("ArSceneObjects");
  sceneObjects.setActive(false);
  ar.sceneObjects = sceneObjects;
  if (models.ArSceneHolder) models.ArSceneHolder->setParent(&sceneObjects, false);
  return ar;
}

}  // namespace habitaro
