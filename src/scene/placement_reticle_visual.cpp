/*
 * Builds the flat ring marker as one mesh of three concentric bands and puts it on a hidden scene
 * object. One helper appends each band to the shared vertex and index arrays and returns its index
 * count, from which the sub-mesh ranges are made. The white band therefore has to be added first,
 * then the two dark ones, in the same order as the renderer's two materials.
 */
#include "scene/placement_reticle_visual.h"

#include <cmath>
#include <numbers>

#include "platform/scene.h"
#include "platform/world/material.h"
#include "platform/world/mesh_renderer.h"
#include "scene/unlit_material.h"

namespace habitaro {
namespace {

// Enough corners that the ring stays round when it fills a good part of the view.
constexpr std::uint32_t kCorners = 72;
constexpr float kEdgeAlpha = 0.55f;

// Adds the band between radii `inner` and `outer` to `mesh` with a colour at each edge; returns
// the number of indices added. The materials are two-sided, so the winding does not matter.
std::uint32_t addBand(Mesh& mesh, float inner, float outer, glm::vec4 innerColor,
                      glm::vec4 outerColor) {
  // Indices count from the start of the whole mesh, so a later band must be offset by the vertices
  // already there: 0, 144, then 288.
  const auto first = static_cast<std::uint32_t>(mesh.positions.size());
  for (int edge = 0; edge < 2; ++edge) {
    const float radius = edge == 0 ? outer : inner;
    for (std::uint32_t i = 0; i < kCorners; ++i) {
      const float angle =
          2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(kCorners);
      mesh.positions.emplace_back(radius * std::cos(angle), kReticleLift, radius * std::sin(angle));
      mesh.normals.emplace_back(0.0f, 1.0f, 0.0f);
      mesh.texCoords0.emplace_back(0.0f, 0.0f);
      mesh.colors.push_back(edge == 0 ? outerColor : innerColor);
    }
  }
  for (std::uint32_t i = 0; i < kCorners; ++i) {
    // The last corner wraps to the first (71 to 0), closing the ring without duplicate vertices.
    const std::uint32_t next = (i + 1) % kCorners;
    const std::uint32_t outerI = first + i;
    const std::uint32_t outerNext = first + next;
    const std::uint32_t innerI = first + kCorners + i;
    const std::uint32_t innerNext = first + kCorners + next;
    mesh.indices.insert(mesh.indices.end(),
                        {outerI, innerNext, outerNext, outerI, innerI, innerNext});
  }
  return kCorners * 6;
}

}  // namespace

std::shared_ptr<Mesh> makePlacementReticleMesh() {
  const float ringInner = kReticleOuterRadius - kReticleRingWidth;
  const glm::vec4 white(1.0f);
  const glm::vec4 dark(0.0f, 0.0f, 0.0f, kEdgeAlpha);
  // Black at zero alpha, like `dark`, so only the opacity changes across the band and no grey tint
  // appears.
  const glm::vec4 clear(0.0f);

  auto mesh = std::make_shared<Mesh>();
  mesh->name = "placement reticle";
  const std::uint32_t ring = addBand(*mesh, ringInner, kReticleOuterRadius, white, white);
  mesh->subMeshes.push_back({MeshTopology::Triangles, 0, ring});
  std::uint32_t edges =
      addBand(*mesh, kReticleOuterRadius, kReticleOuterRadius + kReticleEdgeWidth, dark, clear);
  // Swapped colours keep the dark side against the white ring: clear at 0.041, dark at 0.048.
  edges += addBand(*mesh, ringInner - kReticleEdgeWidth, ringInner, clear, dark);
  // Starts at index 432, after the ring, and covers both dark bands, 864 indices.
  mesh->subMeshes.push_back({MeshTopology::Triangles, ring, edges});
  mesh->measureVertices();
  return mesh;
}

GameObject& buildPlacementReticle(Scene& scene, GameObject& parent, int layer) {
  GameObject& reticle = scene.createObject("PlacementReticle", &parent);
  reticle.setLayer(layer);
  auto& renderer = reticle.addComponent<MeshRenderer>();
  renderer.mesh = makePlacementReticleMesh();
  renderer.sharedMaterials = {
      makeUnlitMaterial("placement reticle"),
      makeUnlitMaterial("placement reticle edge", MaterialAlphaMode::Blend)};
  renderer.castShadows = false;
  reticle.setActive(false);
  return reticle;
}

}  // namespace habitaro
