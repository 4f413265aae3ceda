#pragma once

#include <span>
#include <vector>

#include "platform/ar/ar_types.h"
#include "platform/world/camera.h"

namespace habitaro {

// Every hit of `ray` on `planes` inside their outlines, nearest first, into `hits` (cleared
// first); a ray parallel to a plane or meeting it behind its origin does not hit it. The hit pose
// stands on the plane (its up axis the plane's normal). Whether anything was hit.
bool hitTestPlanes(const Ray& ray, std::span<const ArPlane> planes,
                   std::vector<ArRaycastHit>& hits);

}  // namespace habitaro
