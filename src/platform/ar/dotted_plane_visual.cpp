#include "platform/ar/dotted_plane_visual.h"

#include <algorithm>
#include <cmath>

#include "platform/ar/plane_outline.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {
namespace {

constexpr int kDotPictureSize = 64;
constexpr float kDotRadius = 0.1f;  // of the spacing
constexpr float kDotAlpha = 0.85f;
constexpr float kFillAlpha = 0.22f;
// The band never takes more than this share of the plane's smaller side, so a small table top
// still shows a solid middle.
constexpr float kMaxFadeShare = 0.25f;

glm::vec2 leftNormal(glm::vec2 direction) {
  const float length = glm::length(direction);
  return length > 0.0f ? glm::vec2(-direction.y, direction.x) / length : glm::vec2(0.0f);
}

// Where corner i of a counter-clockwise outline moves when the outline shrinks by `width`: along
// the bisector of its edges' inward normals, far enough that both edges move by `width` (a very
// sharp corner moves at most three widths).
glm::vec2 insetCorner(const std::vector<glm::vec2>& ccw, std::size_t i, float width) {
  const std::size_t n = ccw.size();
  const glm::vec2 before = leftNormal(ccw[i] - ccw[(i + n - 1) % n]);
  const glm::vec2 after = leftNormal(ccw[(i + 1) % n] - ccw[i]);
  glm::vec2 bisector = before + after;
  if (glm::length(bisector) < 1e-4f) return ccw[i] + after * width;
  bisector = glm::normalize(bisector);
  const float cosHalf = std::max(glm::dot(bisector, after), 1.0f / 3.0f);
  return ccw[i] + bisector * (width / cosHalf);
}

std::shared_ptr<const MaterialTexture> dotPicture() {
  auto picture = std::make_shared<Texture>();
  picture->width = kDotPictureSize;
  picture->height = kDotPictureSize;
  picture->name = "ar plane dot";
  picture->rgba.resize(static_cast<std::size_t>(kDotPictureSize * kDotPictureSize) * 4);
  const float radius = kDotRadius * kDotPictureSize;
  for (int y = 0; y < kDotPictureSize; ++y) {
    for (int x = 0; x < kDotPictureSize; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - kDotPictureSize * 0.5f;
      const float dy = static_cast<float>(y) + 0.5f - kDotPictureSize * 0.5f;
      // A pixel and a half of soft rim keeps the dot round when it is drawn small.
      const float inside = std::clamp((radius - std::hypot(dx, dy)) / 1.5f + 0.5f, 0.0f, 1.0f);
      const float alpha = kFillAlpha + (kDotAlpha - kFillAlpha) * inside;
      std::uint8_t* pixel = &picture->rgba[static_cast<std::size_t>(y * kDotPictureSize + x) * 4];
      pixel[0] = pixel[1] = pixel[2] = 255;
      pixel[3] = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
    }
  }
  auto texture = std::make_shared<MaterialTexture>();
  texture->picture = std::move(picture);
  texture->srgb = true;
  return texture;
}

}  // namespace

std::shared_ptr<Mesh> makeDottedPlaneMesh(const std::vector<glm::vec2>& outline, float dotSpacing,
                                          float fadeWidth, float lift) {
  // Corners in counter-clockwise order, as the triangles and the inset need them.
  const TriangulatedOutline covered = triangulateCounterClockwise(outline);
  if (covered.triangles.empty() || !(dotSpacing > 0.0f)) return nullptr;
  const std::vector<glm::vec2>& ccw = covered.corners;
  const std::vector<std::uint32_t>& inner = covered.triangles;
  glm::vec2 low = ccw[0];
  glm::vec2 high = ccw[0];
  for (glm::vec2 corner : ccw) {
    low = glm::min(low, corner);
    high = glm::max(high, corner);
  }
  const glm::vec2 size = high - low;
  const float width = std::max(0.0f, std::min(fadeWidth, kMaxFadeShare * std::min(size.x, size.y)));

  auto mesh = std::make_shared<Mesh>();
  mesh->name = "ar plane";
  const auto n = static_cast<std::uint32_t>(ccw.size());
  // Vertices 0..n-1 on the outline, transparent; n..2n-1 the inset corners, opaque.
  for (int ring = 0; ring < 2; ++ring) {
    for (std::uint32_t i = 0; i < n; ++i) {
      const glm::vec2 p = ring == 0 ? ccw[i] : insetCorner(ccw, i, width);
      mesh->positions.emplace_back(p.x, lift, p.y);
      mesh->normals.emplace_back(0.0f, 1.0f, 0.0f);
      mesh->texCoords0.push_back(p / dotSpacing);
      mesh->colors.emplace_back(1.0f, 1.0f, 1.0f, ring == 0 ? 0.0f : 1.0f);
    }
  }
  for (std::uint32_t index : inner)
    mesh->indices.push_back(index + n);
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t next = (i + 1) % n;
    mesh->indices.insert(mesh->indices.end(), {i, next, next + n, i, next + n, i + n});
  }
  mesh->measureVertices();
  mesh->subMeshes.push_back(
      {MeshTopology::Triangles, 0, static_cast<std::uint32_t>(mesh->indices.size())});
  return mesh;
}

std::shared_ptr<Material> makeDottedPlaneMaterial() {
  auto material = std::make_shared<Material>();
  material->name = "ar plane dots";
  material->alphaMode = MaterialAlphaMode::Blend;
  material->unlit = true;
  // Seen from below too: a camera held under a table top still sees where it is.
  material->doubleSided = true;
  material->setColor("baseColorFactor", glm::vec4(1.0f));
  material->setFloat("metallicFactor", 0.0f);
  material->setFloat("roughnessFactor", 1.0f);
  material->setTexture("baseColorTexture", dotPicture());
  return material;
}

DottedPlaneVisual& addDottedPlaneVisual(GameObject& object) {
  auto& renderer = object.addComponent<MeshRenderer>();
  renderer.sharedMaterials = {makeDottedPlaneMaterial()};
  renderer.castShadows = false;
  return object.addComponent<DottedPlaneVisual>();
}

void DottedPlaneVisual::setPlane(const ArPlane& plane) {
  auto* renderer = gameObject().getComponent<MeshRenderer>();
  if (!renderer) {
    scene().log().error("DottedPlaneVisual on " + gameObject().name() +
                        ": no MeshRenderer to shape (see addDottedPlaneVisual)");
    return;
  }
  // A new mesh each time: copies of this object share the old one until they are shaped too.
  renderer->mesh = makeDottedPlaneMesh(plane.boundary, dotSpacing, fadeWidth, lift);
}

}  // namespace habitaro
