/*
 * Gathers the triangles of simple solids in one vertex and index list per slot, and joins those
 * lists into a single mesh at the end. The slot and colour last set stay in force for the solids
 * that follow, so callers set them first and then add shapes. Solids append their corners through
 * vertex() and write indices that count from the start of their own part, not of the final mesh.
 * build() orders the parts by slot, shifts their indices to fit the joined arrays and records one
 * sub-mesh per part, leaving the builder as it was.
 */
#include "scene/room/room_mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/ar/plane_outline.h"

namespace habitaro::room {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// The coordinates along one axis of a box's face grid: evenly turning steps over each rounded
// edge (so the facets are alike), even steps over the flat middle.
std::vector<float> axisStops(float half, float radius, int steps, int flat) {
  std::vector<float> stops;
  const float inner = half - radius;
  if (steps > 0 && radius > 0.0f) {
    for (int k = steps; k >= 1; --k)
      stops.push_back(-(inner + radius * std::tan(static_cast<float>(k) * kPi / 4.0f / steps)));
  }
  for (int k = 0; k <= flat; ++k)
    stops.push_back(-inner + 2.0f * inner * static_cast<float>(k) / static_cast<float>(flat));
  if (steps > 0 && radius > 0.0f) {
    for (int k = 1; k <= steps; ++k)
      stops.push_back(inner + radius * std::tan(static_cast<float>(k) * kPi / 4.0f / steps));
  }
  return stops;
}

}  // namespace

// Only selects the slot; a part comes into being when the first vertex is added, so a slot chosen
// and never used leaves no sub-mesh.
MeshBuilder& MeshBuilder::slot(int slot) {
  slot_ = slot;
  return *this;
}

MeshBuilder& MeshBuilder::color(glm::vec4 color) {
  color_ = color;
  return *this;
}

// Finds the part of the selected slot or adds it, which keeps slot numbers unique in parts_.
// Adding a part can move the others in memory, so the reference must not be kept across a change
// of slot.
MeshBuilder::Part& MeshBuilder::current() {
  auto found = std::find_if(parts_.begin(), parts_.end(),
                            [&](const Part& part) { return part.slot == slot_; });
  if (found != parts_.end()) return *found;
  Part& part = parts_.emplace_back();
  part.slot = slot_;
  return part;
}

// Returns the vertex's index within its own part. The four vertex arrays grow together here, which
// keeps them the same length.
std::uint32_t MeshBuilder::vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  Part& part = current();
  part.positions.push_back(position);
  part.normals.push_back(normal);
  part.uvs.push_back(uv);
  part.colors.push_back(color_);
  return static_cast<std::uint32_t>(part.positions.size() - 1);
}

// Lays a grid over each of the six faces and pulls every grid point onto the rounded surface.
// Faces share no vertices, so a sharp box keeps hard edges: 4 vertices a face, 24 in all, and 12
// triangles.
MeshBuilder& MeshBuilder::box(const glm::mat4& place, glm::vec3 size, float radius, int steps,
                              float tile, float bulge, int flat) {
  const glm::vec3 half = size * 0.5f;
  // Staying just under the smallest half size keeps `inner` above zero on each axis of a box with
  // positive sizes, so the flat middle never collapses or turns inside out.
  radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}) * 0.999f);
  if (radius == 0.0f) steps = 0;
  const glm::vec3 inner = half - radius;
  // The inverse transpose keeps normals at right angles to the surface even when `place` scales
  // the axes unequally.
  const glm::mat3 normalPlace = glm::inverseTranspose(glm::mat3(place));
  for (int axis = 0; axis < 3; ++axis) {
    const int u = (axis + 1) % 3;
    const int v = (axis + 2) % 3;
    const std::vector<float> us = axisStops(half[u], radius, steps, flat);
    const std::vector<float> vs = axisStops(half[v], radius, steps, flat);
    for (const float side : {1.0f, -1.0f}) {
      // Slots may already hold other solids, so the face's indices start from the vertices present
      // before it.
      const std::uint32_t first = static_cast<std::uint32_t>(current().positions.size());
      for (const float a : us) {
        for (const float b : vs) {
          glm::vec3 q(0.0f);
          q[axis] = side * half[axis];
          q[u] = a;
          q[v] = b;
          // The nearest point of the inner box is the centre of the rounding: the surface lies
          // `radius` away from it, along the line toward the grid point. Over the flat middle that
          // line is simply the face's axis.
          const glm::vec3 core = glm::clamp(q, -inner, inner);
          glm::vec3 normal = radius > 0.0f ? glm::normalize(q - core) : glm::vec3(0.0f);
          // Without a radius the grid point and its core coincide and give no direction, so the
          // normal comes from the face itself.
          if (radius == 0.0f) normal[axis] = side;
          glm::vec3 p = core + normal * radius;
          if (bulge != 0.0f && axis == 1 && side > 0.0f && inner.x > 0.0f && inner.z > 0.0f) {
            // A cushion: the top rises toward the middle, its normal tilting with the slope.
            const float x = core.x / inner.x;
            const float z = core.z / inner.z;
            // The rise falls to zero along the rim of the flat part, so the top still meets its
            // rounded edges. With bulge 0.04, a point halfway out in x and central in z rises 0.04
            // * 0.75 = 0.03. It takes `flat` of 2 or more to show, as a single span has stops only
            // on the rim.
            p.y += bulge * (1.0f - x * x) * (1.0f - z * z);
            normal =
                glm::normalize(normal + glm::vec3(2.0f * bulge * x * (1.0f - z * z) / inner.x, 0.0f,
                                                  2.0f * bulge * z * (1.0f - x * x) / inner.z));
          }
          // The picture lies flat on each face, along its two other axes.
          const glm::vec2 uv(p[u == 1 ? v : u], p[u == 1 ? u : v]);
          // Texture coordinates come from the box's own position before `place` is applied, so
          // turning or moving a box does not shift its picture.
          vertex(glm::vec3(place * glm::vec4(p, 1.0f)), glm::normalize(normalPlace * normal),
                 uv / tile);
        }
      }
      Part& part = current();
      const auto columns = static_cast<std::uint32_t>(vs.size());
      for (std::uint32_t i = 0; i + 1 < us.size(); ++i) {
        for (std::uint32_t j = 0; j + 1 < columns; ++j) {
          const std::uint32_t a = first + i * columns + j;
          const std::uint32_t b = a + columns;
          // (u, v, axis) is right-handed: counter-clockwise in (u, v) faces +axis.
          if (side > 0.0f) {
            part.indices.insert(part.indices.end(), {a, b, b + 1, a, b + 1, a + 1});
          } else {
            part.indices.insert(part.indices.end(), {a, b + 1, b, a, a + 1, b + 1});
          }
        }
      }
    }
  }
  return *this;
}

// The side and the caps have separate vertices, because their normals differ at the rim. `height`
// must not be zero, since the slope divides by it.
MeshBuilder& MeshBuilder::cylinder(const glm::mat4& place, float radiusBottom, float radiusTop,
                                   float height, int segments, float tile, bool open) {
  const glm::mat3 normalPlace = glm::inverseTranspose(glm::mat3(place));
  auto at = [&](glm::vec3 p) { return glm::vec3(place * glm::vec4(p, 1.0f)); };
  auto turned = [&](glm::vec3 n) { return glm::normalize(normalPlace * n); };
  // How far the side's normal tips up for a taper: radii 0.2 and 0.1 over a height of 0.4 give
  // 0.25, and a straight cylinder gives 0.
  const float slope = (radiusBottom - radiusTop) / height;
  const std::uint32_t first = static_cast<std::uint32_t>(current().positions.size());
  // The first column is repeated at the full turn, so that u can end at the whole circumference
  // instead of jumping back to 0 within the last segment.
  for (int s = 0; s <= segments; ++s) {
    const float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
    const glm::vec3 out(std::sin(angle), 0.0f, std::cos(angle));
    const glm::vec3 normal = glm::normalize(out + glm::vec3(0.0f, slope, 0.0f));
    const float u = angle * std::max(radiusBottom, radiusTop) / tile;
    vertex(at(out * radiusBottom), turned(normal), {u, 0.0f});
    vertex(at(out * radiusTop + glm::vec3(0, height, 0)), turned(normal), {u, height / tile});
  }
  Part& side = current();
  for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
    const std::uint32_t a = first + s * 2;
    side.indices.insert(side.indices.end(), {a, a + 2, a + 3, a, a + 3, a + 1});
  }
  for (const bool top : {false, true}) {
    const float radius = top ? radiusTop : radiusBottom;
    // A radius of zero makes a pointed end, which needs no cap.
    if (open || radius <= 0.0f) continue;
    const float y = top ? height : 0.0f;
    const glm::vec3 normal = turned(glm::vec3(0.0f, top ? 1.0f : -1.0f, 0.0f));
    const std::uint32_t centre = vertex(at({0, y, 0}), normal, {0.0f, 0.0f});
    for (int s = 0; s <= segments; ++s) {
      const float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 p(std::sin(angle) * radius, y, std::cos(angle) * radius);
      vertex(at(p), normal, glm::vec2(p.x, p.z) / tile);
    }
    Part& cap = current();
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = centre + 1 + s;
      // The rim runs from +z toward +x, counter-clockwise seen from above; the bottom cap is seen
      // from below, so its order is reversed.
      if (top) {
        cap.indices.insert(cap.indices.end(), {centre, a, a + 1});
      } else {
        cap.indices.insert(cap.indices.end(), {centre, a + 1, a});
      }
    }
  }
  return *this;
}

// Rings run from the bottom pole up, and the picture is stretched once round and once from bottom
// to top, whatever the radii. Each radius must be non-zero, since the normals divide by it.
MeshBuilder& MeshBuilder::ellipsoid(const glm::mat4& place, glm::vec3 radii, int segments,
                                    int rings) {
  const glm::mat3 normalPlace = glm::inverseTranspose(glm::mat3(place));
  const std::uint32_t first = static_cast<std::uint32_t>(current().positions.size());
  for (int r = 0; r <= rings; ++r) {
    const float polar = kPi * static_cast<float>(r) / static_cast<float>(rings);
    for (int s = 0; s <= segments; ++s) {
      const float angle = 2.0f * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const glm::vec3 unit(std::sin(polar) * std::sin(angle), -std::cos(polar),
                           std::sin(polar) * std::cos(angle));
      // Dividing by the radii gives the true normal of a stretched sphere; the direction from the
      // centre would be right only for equal radii.
      vertex(glm::vec3(place * glm::vec4(unit * radii, 1.0f)),
             glm::normalize(normalPlace * (unit / radii)),
             {static_cast<float>(s) / segments, static_cast<float>(r) / rings});
    }
  }
  Part& part = current();
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r) {
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
      const std::uint32_t a = first + r * stride + s;
      const std::uint32_t b = a + stride;
      // At the poles a whole ring falls on one point, so one triangle of each pair there has no
      // area and the other closes the surface.
      part.indices.insert(part.indices.end(), {a, a + 1, b + 1, a, b + 1, b});
    }
  }
  return *this;
}

// The normal comes from a, b and d alone, so c has to lie in their plane, and those three must not
// be in one line.
MeshBuilder& MeshBuilder::quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvA,
                               glm::vec2 uvC) {
  const glm::vec3 normal = glm::normalize(glm::cross(b - a, d - a));
  const std::uint32_t first = vertex(a, normal, uvA);
  vertex(b, normal, {uvC.x, uvA.y});
  vertex(c, normal, uvC);
  vertex(d, normal, {uvA.x, uvC.y});
  Part& part = current();
  part.indices.insert(part.indices.end(),
                      {first, first + 1, first + 2, first, first + 2, first + 3});
  return *this;
}

MeshBuilder& MeshBuilder::slab(const std::vector<glm::vec2>& outline, float y0, float y1,
                               float tile) {
  // Corners counter-clockwise in (x, z): seen from above (+y) that is clockwise in a
  // right-handed frame, so the top's triangles are laid the other way round.
  const TriangulatedOutline covered = triangulateCounterClockwise(outline);
  // An outline that yields no triangles adds nothing at all, not even side walls.
  if (covered.triangles.empty()) return *this;
  const std::vector<glm::vec2>& ccw = covered.corners;
  const std::vector<std::uint32_t>& triangles = covered.triangles;
  const auto n = static_cast<std::uint32_t>(ccw.size());
  // The triangle indices refer to the corners returned by the triangulation, which is why those
  // are used here and not `outline`.
  for (const bool top : {true, false}) {
    const std::uint32_t first = static_cast<std::uint32_t>(current().positions.size());
    for (glm::vec2 corner : ccw) {
      vertex({corner.x, top ? y1 : y0, corner.y}, {0.0f, top ? 1.0f : -1.0f, 0.0f}, corner / tile);
    }
    Part& part = current();
    for (std::size_t t = 0; t < triangles.size(); t += 3) {
      if (top) {
        part.indices.insert(part.indices.end(), {first + triangles[t], first + triangles[t + 2],
                                                 first + triangles[t + 1]});
      } else {
        part.indices.insert(part.indices.end(), {first + triangles[t], first + triangles[t + 1],
                                                 first + triangles[t + 2]});
      }
    }
  }
  // Distance walked round the outline, so the picture runs on from one side to the next: after a
  // side of 1.2 the next starts at 1.2.
  float along = 0.0f;
  for (std::uint32_t i = 0; i < n; ++i) {
    const glm::vec2 a = ccw[i];
    const glm::vec2 b = ccw[(i + 1) % n];
    const float length = glm::distance(a, b);
    // Counter-clockwise in (x, z) walks with the inside on the right seen from above, so the
    // edge's outward side faces this way round.
    quad({b.x, y0, b.y}, {a.x, y0, a.y}, {a.x, y1, a.y}, {b.x, y1, b.y}, {along + length, y0},
         {along, y1});
    along += length;
  }
  return *this;
}

bool MeshBuilder::empty() const {
  return std::all_of(parts_.begin(), parts_.end(),
                     [](const Part& part) { return part.indices.empty(); });
}

std::size_t MeshBuilder::triangleCount() const {
  std::size_t count = 0;
  for (const Part& part : parts_)
    count += part.indices.size() / 3;
  return count;
}

// Solids may have been added to the slots in any order. With slots 6 and then 4 used, sub-mesh 0
// is slot 4, sub-mesh 1 is slot 6, and `slots` receives {4, 6}.
std::shared_ptr<Mesh> MeshBuilder::build(std::string name, std::vector<int>* slots) const {
  std::vector<const Part*> ordered;
  for (const Part& part : parts_)
    if (!part.indices.empty()) ordered.push_back(&part);
  std::sort(ordered.begin(), ordered.end(),
            [](const Part* a, const Part* b) { return a->slot < b->slot; });
  auto mesh = std::make_shared<Mesh>();
  mesh->name = std::move(name);
  if (slots) slots->clear();
  for (const Part* part : ordered) {
    // Part indices start from 0, so they are shifted by the vertices already joined: after a part
    // of 24 vertices, the next one's index 0 becomes 24.
    const auto base = static_cast<std::uint32_t>(mesh->positions.size());
    const auto firstIndex = static_cast<std::uint32_t>(mesh->indices.size());
    mesh->positions.insert(mesh->positions.end(), part->positions.begin(), part->positions.end());
    mesh->normals.insert(mesh->normals.end(), part->normals.begin(), part->normals.end());
    mesh->texCoords0.insert(mesh->texCoords0.end(), part->uvs.begin(), part->uvs.end());
    mesh->colors.insert(mesh->colors.end(), part->colors.begin(), part->colors.end());
    for (std::uint32_t index : part->indices)
      mesh->indices.push_back(base + index);
    mesh->subMeshes.push_back(
        {MeshTopology::Triangles, firstIndex, static_cast<std::uint32_t>(part->indices.size())});
    if (slots) slots->push_back(part->slot);
  }
  mesh->measureVertices();
  return mesh;
}

// The matrix turns a point about the origin first and then moves it, so a piece spins in place and
// not round the room.
glm::mat4 placeAt(glm::vec3 position, float yawDegrees) {
  return glm::rotate(glm::translate(glm::mat4(1.0f), position), glm::radians(yawDegrees),
                     glm::vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace habitaro::room
