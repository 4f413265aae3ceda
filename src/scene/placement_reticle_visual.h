#pragma once

#include <memory>

#include "platform/game_object.h"
#include "platform/world/mesh.h"

namespace habitaro {

// The look of the placement reticle: a flat white ring, 12 cm across, edged inside and out with
// a dark band that fades to nothing, so that it reads on pale and on dark floors alike. It lies
// in its object's x-z plane (normal +y), `kReticleLift` above it, so that it stands clear of the
// plane visuals (lifted 3 mm) and of the surface drawn beneath.
//
// Sub-mesh 0 is the white ring, drawn opaque: it writes depth, so a translucent plane visual
// drawn after it cannot cover it. Sub-mesh 1 is the soft dark edge, blended; its alpha rides on
// the vertex colours.
inline constexpr float kReticleOuterRadius = 0.06f;  // metres, the white ring's outer edge
inline constexpr float kReticleRingWidth = 0.012f;
inline constexpr float kReticleEdgeWidth = 0.007f;  // the dark band on either side
inline constexpr float kReticleLift = 0.006f;

std::shared_ptr<Mesh> makePlacementReticleMesh();

// Makes the reticle object below `parent` on `layer`: a MeshRenderer with the reticle mesh, its
// two unlit, two-sided materials and no shadow, and nothing a raycast could hit. Inactive until
// the PlacementReticle shows it.
GameObject& buildPlacementReticle(Scene& scene, GameObject& parent, int layer);

}  // namespace habitaro
