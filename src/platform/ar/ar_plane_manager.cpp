/*
 * Keeps the plane visuals in step with the planes the backend reports. Each update passes the
 * current list to follow, which first drops visuals whose plane or object is gone, then indexes
 * the rest by id, and last reshapes changed ones and instantiates missing ones. shape stores the
 * plane it applied, and the next frame uses that copy both to match by id and to detect a change.
 */
#include "platform/ar/ar_plane_manager.h"

#include <algorithm>

#include "platform/ar/ar_backend.h"
#include "platform/ar/ar_plane_shape.h"
#include "platform/scene.h"
#include "platform/tree_walk.h"

namespace habitaro {
namespace {

// The comparison is exact, so even a tiny change of pose or outline reshapes the visual. Name and
// alignment are left out: a plane that differs just in those is not handed over again.
bool samePlane(const ArPlane& a, const ArPlane& b) {
  return a.centerPose.position == b.centerPose.position &&
         a.centerPose.rotation == b.centerPose.rotation && a.extents == b.extents &&
         a.boundary == b.boundary;
}

// Walks the whole subtree, so a prefab may carry its shapes on child objects, and several shapes
// each receive the plane.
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
  // A room can hold thousands of planes and this runs every frame: planes and visuals find each
  // other by id through a table, never by searching the other list.
  reportedIds_.clear();
  for (const ArPlane& plane : planes)
    reportedIds_.insert(plane.trackableId);
  // Visuals of planes that are gone, or that someone else destroyed, go first.
  std::erase_if(visuals_, [&](Visual& visual) {
    const bool reported = reportedIds_.contains(visual.plane.trackableId);
    if (!reported && visual.object) scene().destroy(*visual.object);
    return !reported || !visual.object;
  });
  // Erasing moves later entries forward, so the table is rebuilt from scratch: with visuals A, B,
  // C and B erased, C goes from index 2 to 1.
  visualOf_.clear();
  for (std::size_t i = 0; i < visuals_.size(); ++i)
    visualOf_.emplace(visuals_[i].plane.trackableId, i);
  for (const ArPlane& plane : planes) {
    if (const auto known = visualOf_.find(plane.trackableId); known != visualOf_.end()) {
      Visual& visual = visuals_[known->second];
      if (!samePlane(visual.plane, plane)) shape(visual, plane);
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
    // The size before push_back is the index the new entry is about to get, so the table entry has
    // to be made first.
    visualOf_.emplace(plane.trackableId, visuals_.size());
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
