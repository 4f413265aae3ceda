#include "platform/ar/dotted_plane_visual.h"

#include <algorithm>
#include <cmath>
#include <numeric>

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

float cross(glm::vec2 a, glm::vec2 b) {
  return a.x * b.y - a.y * b.x;
}

float twiceSignedArea(const std::vector<glm::vec2>& outline) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < outline.size(); ++i)
    sum += cross(outline[i], outline[(i + 1) % outline.size()]);
  return sum;
}

// Whether p lies inside or on the triangle abc (counter-clockwise).
bool inTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return cross(b - a, p - a) >= 0.0f && cross(c - b, p - b) >= 0.0f && cross(a - c, p - c) >= 0.0f;
}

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

std::vector<std::uint32_t> triangulateOutline(const std::vector<glm::vec2>& outline) {
  std::vector<std::uint32_t> triangles;
  const float area = twiceSignedArea(outline);
  if (outline.size() < 3 || !(std::abs(area) > 0.0f)) return triangles;
  std::vector<std::uint32_t> open(outline.size());
  std::iota(open.begin(), open.end(), 0u);
  if (area < 0.0f) std::reverse(open.begin(), open.end());

  // Cut off one ear at a time: a convex corner whose triangle holds no other corner.
  std::size_t i = 0;
  std::size_t sinceLastCut = 0;
  while (open.size() > 3) {
    const std::size_t n = open.size();
    const std::uint32_t a = open[(i + n - 1) % n];
    const std::uint32_t b = open[i % n];
    const std::uint32_t c = open[(i + 1) % n];
    bool ear = cross(outline[b] - outline[a], outline[c] - outline[b]) > 0.0f;
    for (std::size_t k = 0; ear && k < n; ++k) {
      const std::uint32_t other = open[k];
      if (other == a || other == b || other == c) continue;
      if (outline[other] == outline[a] || outline[other] == outline[b] ||
          outline[other] == outline[c])
        continue;
      ear = !inTriangle(outline[other], outline[a], outline[b], outline[c]);
    }
    // A corner on a straight run, or an outline that touches itself, leaves no ear after a
    // whole round: cut the corner anyway so that the rest still gets covered.
    if (ear || sinceLastCut > n) {
      if (cross(outline[b] - outline[a], outline[c] - outline[b]) > 0.0f)
        triangles.insert(triangles.end(), {a, b, c});
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(i % n));
      sinceLastCut = 0;
      i = i % open.size();
    } else {
      i = (i + 1) % n;
      ++sinceLastCut;
    }
  }
  triangles.insert(triangles.end(), {open[0], open[1], open[2]});
  return triangles;
}

std::shared_ptr<Mesh> makeDottedPlaneMesh(const std::vector<glm::vec2>& outline, float dotSpacing,
                                          float fadeWidth, float lift) {
  std::vector<std::uint32_t> inner = triangulateOutline(outline);
  if (inner.empty() || !(dotSpacing > 0.0f)) return nullptr;
  // Corners in counter-clockwise order, as the triangles and the inset need them.
  std::vector<glm::vec2> ccw = outline;
  if (twiceSignedArea(outline) < 0.0f) {
    std::reverse(ccw.begin(), ccw.end());
    const auto last = static_cast<std::uint32_t>(outline.size() - 1);
    for (std::uint32_t& index : inner)
      index = last - index;
  }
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
  mesh->vertexCount = static_cast<std::uint32_t>(mesh->positions.size());
  for (const glm::vec3& p : mesh->positions)
    mesh->bounds.encapsulate(p);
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
