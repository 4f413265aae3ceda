#include "platform/ar/ar_plane_manager.h"

#include <algorithm>

#include "platform/ar/ar_backend.h"
#include "platform/ar/ar_plane_shape.h"
#include "platform/scene.h"
#include "platform/tree_walk.h"

namespace habitaro {
namespace {

bool samePlane(const ArPlane& a, const ArPlane& b) {
  return a.centerPose.position == b.centerPose.position &&
         a.centerPose.rotation == b.centerPose.rotation && a.extents == b.extents &&
         a.boundary == b.boundary;
}

void handPlaneToShapes(GameObject& top, const ArPlane& plane) {
  walkTree(top, [&](GameObject& object) {
    for (ArPlaneShape* shape : object.getComponents<ArPlaneShape>())
      shape->setPlane(plane);
    return TreeWalk::Descend;
  });
}

}  // namespace

const std::vector<ArPlane>& ArPlaneManager::trackables() const {
  return scene().ar().planes();
}

void ArPlaneManager::SetTrackablesActive(bool shown) {
  shown_ = shown;
  for (Visual& visual : visuals_) {
    if (visual.object && visual.object->activeSelf() != shown) visual.object->setActive(shown);
  }
}

std::vector<GameObject*> ArPlaneManager::visualObjects() const {
  std::vector<GameObject*> objects;
  for (const Visual& visual : visuals_) {
    if (visual.object) objects.push_back(visual.object.get());
  }
  return objects;
}

void ArPlaneManager::update() {
  follow(scene().ar().planes());
}

void ArPlaneManager::follow(const std::vector<ArPlane>& planes) {
  // Visuals of planes that are gone, or that someone else destroyed, go first.
  std::erase_if(visuals_, [&](Visual& visual) {
    const bool reported = std::any_of(planes.begin(), planes.end(), [&](const ArPlane& plane) {
      return plane.trackableId == visual.plane.trackableId;
    });
    if (!reported && visual.object) scene().destroy(*visual.object);
    return !reported || !visual.object;
  });
  for (const ArPlane& plane : planes) {
    auto known = std::find_if(visuals_.begin(), visuals_.end(), [&](const Visual& visual) {
      return visual.plane.trackableId == plane.trackableId;
    });
    if (known != visuals_.end()) {
      if (!samePlane(known->plane, plane)) shape(*known, plane);
      continue;
    }
    if (!planePrefab) {
      if (!warnedUnwired_) {
        scene().log().warning("ArPlaneManager: planePrefab is not wired; planes are not shown");
      }
      warnedUnwired_ = true;
      return;
    }
    GameObject* parent = trackablesParent ? trackablesParent.get() : &gameObject();
    GameObject& object = scene().instantiate(*planePrefab, parent, false);
    object.setName("Plane " + plane.name);
    object.setActive(shown_);
    visuals_.push_back({object, {}});
    shape(visuals_.back(), plane);
  }
}

void ArPlaneManager::shape(Visual& visual, const ArPlane& plane) {
  visual.plane = plane;
  Transform& transform = visual.object->transform();
  transform.setPosition(plane.centerPose.position);
  transform.setRotation(plane.centerPose.rotation);
  handPlaneToShapes(*visual.object, plane);
}

void ArPlaneManager::remapRefs(const EntityRemap& remap) {
  planePrefab.remap(remap);
  trackablesParent.remap(remap);
  for (Visual& visual : visuals_)
    visual.object.remap(remap);
}

}  // namespace habitaro
