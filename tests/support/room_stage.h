#pragma once

// The simulated room's scenery on a scene of its own, seen through a camera standing where the
// room's camera starts, with the room's planes shown as the plane visuals show them (each a
// copy of the visual at the centre of its outline's bounding rectangle).

#include <glm/gtc/quaternion.hpp>

#include "platform/ar/dotted_plane_visual.h"
#include "platform/ar/simulated_room.h"
#include "platform/scene.h"
#include "platform/world/camera.h"
#include "scene/ar_objects.h"
#include "scene/ar_room_scenery.h"

namespace habitaro::testing {

class RoomStage {
 public:
  explicit RoomStage(const SimulatedRoom& room, int width = 360, int height = 640) {
    scene.screen().width = width;
    scene.screen().height = height;
    GameObject& holder = scene.createObject("ArSessionObject");
    roomObject = &scene.createObject("ArRoom", &holder);
    roomObject->setLayer(kArRoomLayer);
    buildArRoomScenery(scene, *roomObject, room);
    GameObject& cameraObject = scene.createObject("ArCamera");
    camera = &cameraObject.addComponent<Camera>();
    camera->cullingMask = (1u << kArRoomLayer) | (1u << kArPlanesLayer);
    look(room.camera.position, room.camera.yawDegrees, room.camera.pitchDegrees);
  }

  void look(glm::vec3 position, float yawDegrees, float pitchDegrees) {
    Transform& transform = camera->gameObject().transform();
    transform.setPosition(position);
    transform.setRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
                          glm::angleAxis(glm::radians(-pitchDegrees), glm::vec3(1, 0, 0)));
  }

  void showPlanes(const SimulatedRoom& room) {
    for (const SimulatedRoom::Plane& plane : room.planes) {
      glm::vec2 low = plane.outline[0];
      glm::vec2 high = plane.outline[0];
      for (glm::vec2 corner : plane.outline) {
        low = glm::min(low, corner);
        high = glm::max(high, corner);
      }
      const glm::vec2 centre = (low + high) * 0.5f;
      GameObject& visual = scene.createObject(plane.name);
      visual.setLayer(kArPlanesLayer);
      visual.transform().setPosition({centre.x, plane.y, centre.y});
      ArPlane shape;
      shape.name = plane.name;
      for (glm::vec2 corner : plane.outline)
        shape.boundary.push_back(corner - centre);
      addDottedPlaneVisual(visual).setPlane(shape);
    }
  }

  Scene scene;
  GameObject* roomObject = nullptr;
  Camera* camera = nullptr;
};

}  // namespace habitaro::testing
