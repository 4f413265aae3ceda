/*
 * Builds the triangle meshes that furniture is assembled from, in two ways. A rounded box is six
 * separate face grids bent onto a box with round edges; cylinder, torus and sphere are outlines
 * collected in a Profile, which lathe turns around the y axis. Both divide surface lengths by a
 * tile size to get texture coordinates, and both wind triangles counter-clockwise seen from the
 * side the normals point to. Mesh::add places finished shapes into a larger mesh, and tangents
 * works on a complete mesh, since it needs the positions, normals, texture coordinates and indices
 * together.
 */
#include "tools/furniture_maker/furniture_mesh.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace habitaro::furniture {
namespace {

constexpr float kPi = 3.14159265f;

// One box axis of half size `half` with edge radius `r`: the coordinate on the unrounded box and
// the unrolled distance from the middle (for texture coordinates) of each sample. The edges get
// `bevel` steps of equal angle, the flat middle `flat` steps.
struct AxisSample {
  float q;
  float arc;
};
// Samples run in rising order from -half to half. With half 0.5, r 0.1, bevel 1 and flat 1, q is
// -0.5, -0.4, 0.4, 0.5 and arc is -0.479, -0.4, 0.4, 0.479.
std::vector<AxisSample> axisSamples(float half, float r, int bevel, int flat) {
  const float inner = half - r;
  std::vector<AxisSample> edge;
  for (int i = bevel; i >= 1; --i) {
    // Each face covers 45 degrees of a rounded edge and its neighbour the other 45. The tangent
    // puts the sample where a ray at this angle meets the unrounded face, so projecting it back
    // gives even steps.
    const float angle = kPi / 4.0f * static_cast<float>(i) / static_cast<float>(bevel);
    edge.push_back({inner + r * std::tan(angle), inner + r * angle});
  }
  std::vector<AxisSample> samples;
  for (const AxisSample& s : edge)
    samples.push_back({-s.q, -s.arc});
  // With no flat middle, one sample at 0 replaces the flat steps, which would all fall on the same
  // spot.
  const int steps = inner > 1e-6f ? flat : 0;
  for (int i = 0; i <= steps; ++i) {
    const float q = steps == 0
                        ? 0.0f
                        : -inner + 2.0f * inner * static_cast<float>(i) / static_cast<float>(steps);
    samples.push_back({q, q});
  }
  samples.insert(samples.end(), edge.rbegin(), edge.rend());
  return samples;
}

// A smooth bump over the flat part of a face, flat at its border so that the normals meet those
// of the rounded edges: its height (0..1) and slope at x.
glm::vec2 bump(float x, float extent) {
  if (extent <= 1e-6f || std::abs(x) >= extent) return glm::vec2(0.0f);
  // The height is a squared cosine and the second value its derivative. At x = 0 they are 1 and 0,
  // at half the extent 0.5 and -pi / (2 * extent), and both reach 0 at the border.
  const float c = std::cos(kPi * x / (2.0f * extent));
  return {c * c, -kPi / (2.0f * extent) * std::sin(kPi * x / extent)};
}

}  // namespace

Place Place::turned(glm::vec3 axis, float angle) const {
  // Multiplying on the right makes the new turn act before the existing rotation, so the axis is
  // in the place's own frame. The translation is unchanged. The angle is in radians.
  return Place{rotation * glm::mat3(glm::rotate(glm::mat4(1.0f), angle, axis)), translation};
}

std::uint32_t Mesh::vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
  positions.push_back(position);
  normals.push_back(normal);
  uvs.push_back(uv);
  return static_cast<std::uint32_t>(positions.size() - 1);
}

void Mesh::add(const Mesh& mesh, const Place& place) {
  // Taken before anything is appended: with 10 vertices already here, the added mesh's index 3
  // becomes 13. Normals use the same matrix as positions, which holds for pure rotations only.
  const auto base = static_cast<std::uint32_t>(positions.size());
  for (std::size_t i = 0; i < mesh.positions.size(); ++i) {
    vertex(place.rotation * mesh.positions[i] + place.translation, place.rotation * mesh.normals[i],
           mesh.uvs[i]);
  }
  for (const std::uint32_t index : mesh.indices)
    indices.push_back(base + index);
}

Mesh roundedBox(glm::vec3 size, const BoxShape& shape) {
  const glm::vec3 half = size * 0.5f;
  // The radius cannot exceed the smallest half size. A 1 x 0.2 x 1 box asked for 0.3 gets 0.1,
  // which leaves no flat part along y.
  const float r = std::min({shape.radius, half.x, half.y, half.z});
  // The axis the texture's u direction follows. Without a given grain it is the longest one; ties
  // go to x, then y.
  const int longest = shape.grain.value_or(half.x >= half.y && half.x >= half.z ? 0
                                           : half.y >= half.z                   ? 1
                                                                                : 2);
  const glm::vec3 inner = half - glm::vec3(r);
  std::vector<AxisSample> samples[3];
  for (int axis = 0; axis < 3; ++axis)
    samples[axis] = axisSamples(half[axis], r, shape.bevel, shape.flat);
  Mesh mesh;
  for (int k = 0; k < 3; ++k) {
    for (const float s : {1.0f, -1.0f}) {
      // Face axes (a, b) with a x b pointing out of the face.
      int a = (k + 1) % 3;
      int b = (k + 2) % 3;
      if (s < 0) std::swap(a, b);
      // On the two end faces, where neither axis is the longest, u falls back to a.
      const int uAxis = a == longest || b != longest ? a : b;
      const auto base = static_cast<std::uint32_t>(mesh.positions.size());
      for (const AxisSample& pb : samples[b]) {
        for (const AxisSample& pa : samples[a]) {
          glm::vec3 q(0.0f);
          q[k] = s * half[k];
          q[a] = pa.q;
          q[b] = pb.q;
          // The nearest point of the inner box is the centre of the rounding, and the surface lies
          // r away from it towards q. With half 0.5 and r 0.1, q (0.5, 0.5, 0) has core (0.4, 0.4,
          // 0) and lands on (0.471, 0.471, 0). The neighbouring face reaches the same point with
          // the same normal, so the seam closes.
          const glm::vec3 core = glm::clamp(q, -inner, inner);
          glm::vec3 n = glm::normalize(q - core);
          glm::vec3 p = core + n * r;
          // Only the top and bottom swell, each outwards through s. The bump is 0 at the border of
          // the flat part, so at least two flat steps are needed along x and z for it to show. The
          // new normal comes from the slopes of the swollen surface.
          if (shape.bulge > 0.0f && k == 1) {
            const glm::vec2 bx = bump(p.x, inner.x);
            const glm::vec2 bz = bump(p.z, inner.z);
            if (bx.x > 0.0f && bz.x > 0.0f) {
              p.y += s * shape.bulge * bx.x * bz.x;
              n = glm::normalize(
                  glm::vec3(-shape.bulge * bx.y * bz.x, s, -shape.bulge * bx.x * bz.y));
            }
          }
          const glm::vec2 arcs = uAxis == a ? glm::vec2(pa.arc, pb.arc) : glm::vec2(pb.arc, pa.arc);
          // The offset puts the middle of the picture at the middle of each face.
          mesh.vertex(p, n, arcs / shape.tile + 0.5f);
        }
      }
      const auto w = static_cast<std::uint32_t>(samples[a].size());
      const auto rows = static_cast<std::uint32_t>(samples[b].size());
      for (std::uint32_t j = 0; j + 1 < rows; ++j) {
        for (std::uint32_t i = 0; i + 1 < w; ++i) {
          const std::uint32_t v00 = base + j * w + i;
          const std::uint32_t v01 = v00 + w;
          mesh.indices.insert(mesh.indices.end(), {v00, v00 + 1, v01 + 1, v00, v01 + 1, v01});
        }
      }
    }
  }
  return mesh;
}

Profile& Profile::point(float r, float y, float nr, float ny) {
  // Callers may pass normals of any length; a zero normal is stored as it is.
  const float length = std::hypot(nr, ny);
  const float scale = length > 0.0f ? 1.0f / length : 1.0f;
  points_.push_back({r, y, nr * scale, ny * scale});
  return *this;
}

Profile& Profile::arc(float cr, float cy, float radius, float a0, float a1, int steps) {
  // lathe's faces look to the right of the direction the outline is walked. A rising angle
  // therefore gives normals away from the centre, a falling one normals towards it, as for the
  // inside of a shell.
  const float sign = a1 > a0 ? 1.0f : -1.0f;
  for (int i = 0; i <= steps; ++i) {
    const float a = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps);
    point(cr + radius * std::cos(a), cy + radius * std::sin(a), sign * std::cos(a),
          sign * std::sin(a));
  }
  return *this;
}

Profile& Profile::dome(float cr, float cy, float a, float b, int steps) {
  for (int i = 0; i <= steps; ++i) {
    const float t = kPi / 2.0f * static_cast<float>(i) / static_cast<float>(steps);
    // An ellipse's normal divides by the half axes instead of multiplying. With a 0.2 and b 0.1,
    // halfway up it is (3.54, 7.07), which point scales to (0.447, 0.894).
    point(cr + a * std::cos(t), cy + b * std::sin(t), std::cos(t) / a, std::sin(t) / b);
  }
  return *this;
}

Mesh lathe(const Profile& profile, int segments, float tile, float from, float to) {
  const std::vector<Profile::Point>& points = profile.points();
  float rMax = 0.0f;
  for (const auto& p : points)
    rMax = std::max(rMax, p.r);
  // Distance walked along the outline up to each point; it gives u and reveals repeated points.
  std::vector<float> lengths{0.0f};
  for (std::size_t i = 1; i < points.size(); ++i) {
    lengths.push_back(lengths.back() +
                      std::hypot(points[i].r - points[i - 1].r, points[i].y - points[i - 1].y));
  }
  Mesh mesh;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Profile::Point& p = points[i];
    // One column more than there are segments: after a full turn the last column lies on the first
    // but carries its own v. Distance around is measured at the widest radius, so the picture
    // narrows towards the axis.
    for (int j = 0; j <= segments; ++j) {
      const float a = from + (to - from) * static_cast<float>(j) / static_cast<float>(segments);
      const float sin = std::sin(a);
      const float cos = std::cos(a);
      mesh.vertex({p.r * sin, p.y, p.r * cos}, {p.nr * sin, p.ny, p.nr * cos},
                  {lengths[i] / tile, a * rMax / tile});
    }
  }
  const auto w = static_cast<std::uint32_t>(segments + 1);
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    // A point repeated where two arcs meet makes no faces.
    if (lengths[i + 1] - lengths[i] < 1e-9f) continue;
    for (std::uint32_t j = 0; j < static_cast<std::uint32_t>(segments); ++j) {
      const std::uint32_t v00 = static_cast<std::uint32_t>(i) * w + j;
      const std::uint32_t v10 = v00 + w;
      // On the axis a whole row shrinks to one point, so the triangle with its edge on that row is
      // left out and each segment keeps one triangle.
      if (points[i].r > 1e-9f) mesh.indices.insert(mesh.indices.end(), {v00, v00 + 1, v10 + 1});
      if (points[i + 1].r > 1e-9f) mesh.indices.insert(mesh.indices.end(), {v00, v10 + 1, v10});
    }
  }
  return mesh;
}

Mesh roundedCylinder(float radius, float height, const CylinderShape& shape) {
  const float radiusTop = shape.radiusTop.value_or(radius);
  // Limiting the rim to half of each radius and of the height keeps the two rim arcs from
  // overlapping.
  const float e = std::min({shape.rim, radius / 2.0f, radiusTop / 2.0f, height / 2.0f});
  // The side's normal tilts up where the cylinder narrows.
  const float slope = std::atan2(radius - radiusTop, height);
  const float nr = std::cos(slope);
  const float ny = std::sin(slope);
  Profile profile;
  // The outline climbs from the centre of the base at y = 0 to the centre of the top, which closes
  // both ends and turns the faces outwards. The lower rim stops at the side's tilt and the upper
  // one starts there, so shading runs on smoothly.
  profile.point(0.0f, 0.0f, 0.0f, -1.0f).arc(radius - e, e, e, -kPi / 2.0f, slope, shape.rimSteps);
  const Profile::Point from = profile.points().back();
  const glm::vec2 to(radiusTop - e + e * nr, height - e + e * ny);
  // The rims supply both ends of the side, so only inner points are added: 4 side steps add 3
  // points, 1 adds none.
  for (int i = 1; i < shape.sideSteps; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(shape.sideSteps);
    profile.point(from.r + (to.x - from.r) * t, from.y + (to.y - from.y) * t, nr, ny);
  }
  profile.arc(radiusTop - e, height - e, e, slope, kPi / 2.0f, shape.rimSteps)
      .point(0.0f, height, 0.0f, 1.0f);
  return lathe(profile, shape.segments, shape.tile);
}

Mesh torus(float radius, float tube, int segments, int tubeSegments, float tile) {
  // Starting at -pi puts the seam of the picture on the inner side of the ring, facing the axis.
  return lathe(Profile().arc(radius, 0.0f, tube, -kPi, kPi, tubeSegments), segments, tile);
}

Mesh sphere(float radius, int segments, int rings, float tile) {
  // The centre is one radius up, so the sphere rests on y = 0.
  return lathe(Profile().arc(0.0f, radius, radius, -kPi / 2.0f, kPi / 2.0f, rings), segments, tile);
}

std::vector<glm::vec4> tangents(const Mesh& mesh) {
  const std::size_t count = mesh.positions.size();
  std::vector<glm::dvec3> tan(count, glm::dvec3(0.0)), bit(count, glm::dvec3(0.0));
  for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
    const std::uint32_t v[3] = {mesh.indices[t], mesh.indices[t + 1], mesh.indices[t + 2]};
    const glm::dvec3 e1 = glm::dvec3(mesh.positions[v[1]] - mesh.positions[v[0]]);
    const glm::dvec3 e2 = glm::dvec3(mesh.positions[v[2]] - mesh.positions[v[0]]);
    const glm::dvec2 d1 = glm::dvec2(mesh.uvs[v[1]] - mesh.uvs[v[0]]);
    const glm::dvec2 d2 = glm::dvec2(mesh.uvs[v[2]] - mesh.uvs[v[0]]);
    // Solves the triangle's edges for the directions in which u and v grow. Edges (1,0,0) and
    // (1,1,0) with texture steps (1,0) and (1,1) give det 1, tk (1,0,0) and bk (0,1,0). A triangle
    // without area in the picture has no such directions and is skipped.
    const double det = d1.x * d2.y - d2.x * d1.y;
    if (std::abs(det) < 1e-20) continue;
    const glm::dvec3 tk = (d2.y * e1 - d1.y * e2) / det;
    const glm::dvec3 bk = (d1.x * e2 - d2.x * e1) / det;
    for (const std::uint32_t index : v) {
      tan[index] += tk;
      bit[index] += bk;
    }
  }
  std::vector<glm::vec4> out(count);
  for (std::size_t i = 0; i < count; ++i) {
    const glm::dvec3 n = glm::dvec3(mesh.normals[i]);
    // Removes the part along the normal, so the averaged tangent lies in the surface.
    glm::dvec3 t = tan[i] - n * glm::dot(tan[i], n);
    if (glm::length(t) < 1e-12) {
      // No texture gradient here: any direction across the normal will do.
      t = std::abs(n.x) < 0.9 ? glm::dvec3(1, 0, 0) - n * n.x : glm::dvec3(0, 1, 0) - n * n.y;
    }
    t = glm::normalize(t);
    // glTF's bitangent, cross(normal, tangent) * w, points up the picture: towards smaller v.
    const double w = glm::dot(glm::cross(n, t), bit[i]) > 0.0 ? -1.0 : 1.0;
    out[i] = glm::vec4(glm::vec3(t), static_cast<float>(w));
  }
  return out;
}

}  // namespace habitaro::furniture
