#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "platform/ar/ar_plane_shape.h"
#include "platform/world/material.h"
#include "platform/world/mesh.h"

namespace habitaro {

// The look of a detected plane: a translucent surface strewn with dots on a square grid, fading
// out over its last few centimetres toward the outline, so that the surface reads as "found"
// without hiding the room under it. It shapes the MeshRenderer of its own object (see
// addDottedPlaneVisual) to each outline it is given.
//
// The mesh lies in the plane's own space, `lift` above it, so that it never fights for depth with
// the real surface drawn at the same height. Its alpha is 1 inside and 0 on the outline, over a
// band of `fadeWidth` (narrower on small planes, at most a quarter of the smaller extent). The dots
// keep their place in the plane's space as its outline grows.
class DottedPlaneVisual final : public ArPlaneShape {
 public:
  float dotSpacing = 0.1f;  // metres between dot centres
  float fadeWidth = 0.12f;  // metres
  float lift = 0.003f;      // metres

  void setPlane(const ArPlane& plane) override;
};

// The mesh for one outline ((x, z) corners in the plane's space, either winding): the outline's
// triangles inside the faded band, then the band, in one sub-mesh. Vertex colours carry the alpha;
// texture coordinates are the plane's (x, z) over `dotSpacing`. Empty for fewer than three
// corners or no area.
std::shared_ptr<Mesh> makeDottedPlaneMesh(const std::vector<glm::vec2>& outline, float dotSpacing,
                                          float fadeWidth, float lift);

// The translucent, unlit, two-sided material of the dots (one repeat of its picture is one dot).
std::shared_ptr<Material> makeDottedPlaneMaterial();

// Gives `object` a MeshRenderer with the dotted material (casting no shadow) and a
// DottedPlaneVisual: what a plane prefab carries.
DottedPlaneVisual& addDottedPlaneVisual(GameObject& object);

}  // namespace habitaro
