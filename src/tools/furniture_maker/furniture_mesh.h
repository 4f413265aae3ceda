#pragma once

// Triangle meshes for furniture: rounded boxes (with puffy cushion tops) and surfaces of
// revolution (rounded cylinders, tapered legs, tori, spheres, lamp shades). Metres, y up,
// counter-clockwise triangles seen from outside. Texture coordinates are metres over the
// texture's tile size, with u along the grain (the long axis of a board, the length of a leg).

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace habitaro::furniture {

// A rigid placement: a rotation and a translation.
struct Place {
  glm::mat3 rotation{1.0f};
  glm::vec3 translation{0.0f};

  // This placement followed by a turn about its own x, y or z axis (radians).
  Place rx(float angle) const { return turned(glm::vec3(1, 0, 0), angle); }
  Place ry(float angle) const { return turned(glm::vec3(0, 1, 0), angle); }
  Place rz(float angle) const { return turned(glm::vec3(0, 0, 1), angle); }
  // This placement followed by a move along its own axes.
  Place move(float x, float y, float z) const {
    return Place{rotation, translation + rotation * glm::vec3(x, y, z)};
  }
  Place turned(glm::vec3 axis, float angle) const;
};

inline Place at(float x, float y, float z) {
  return Place{glm::mat3(1.0f), glm::vec3(x, y, z)};
}

struct Mesh {
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<glm::vec2> uvs;
  std::vector<std::uint32_t> indices;

  std::uint32_t vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv);
  // Appends `mesh` moved by `place`.
  void add(const Mesh& mesh, const Place& place);
  std::size_t triangleCount() const { return indices.size() / 3; }
};

struct BoxShape {
  float radius = 0.01f;      // of every edge
  int bevel = 4;             // steps around each rounded edge
  int flat = 4;              // steps across each flat face
  float bulge = 0.0f;        // how far the middle of the top and bottom rise: a cushion
  std::optional<int> grain;  // the axis u follows; the longest when unset
  float tile = 1.0f;
};
// A box of full sizes `size` centred on the origin.
Mesh roundedBox(glm::vec3 size, const BoxShape& shape);

// A cross-section for lathe(): points in the (radius, height) half plane, walked with the solid
// on the left (from the bottom of the axis outwards, up the outside, back to the axis at the
// top), each with its outward normal.
class Profile {
 public:
  struct Point {
    float r, y, nr, ny;
  };
  Profile& point(float r, float y, float nr, float ny);
  // A circular arc around (cr, cy) from angle a0 to a1, radians.
  Profile& arc(float cr, float cy, float radius, float a0, float a1, int steps);
  // A quarter ellipse from the rim (cr + a, cy) up to the axis (cr, cy + b): a puffy top.
  Profile& dome(float cr, float cy, float a, float b, int steps);
  const std::vector<Point>& points() const { return points_; }

 private:
  std::vector<Point> points_;
};

// The profile turned about the y axis over `segments` steps of [from, to].
Mesh lathe(const Profile& profile, int segments, float tile = 1.0f, float from = 0.0f,
           float to = 6.28318531f);

struct CylinderShape {
  std::optional<float> radiusTop;  // the bottom radius when unset
  float rim = 0.004f;              // radius of the rounded rims
  int segments = 24;
  int sideSteps = 4;
  int rimSteps = 3;
  float tile = 1.0f;
};
// An upright (tapered) cylinder from y = 0 to `height`.
Mesh roundedCylinder(float radius, float height, const CylinderShape& shape);
// A ring about the y axis in the xz plane.
Mesh torus(float radius, float tube, int segments, int tubeSegments, float tile = 1.0f);
// A sphere resting on y = 0.
Mesh sphere(float radius, int segments, int rings, float tile = 1.0f);

// Per-vertex tangents (xyz along increasing u, w the handedness glTF reads) for normal maps.
std::vector<glm::vec4> tangents(const Mesh& mesh);

}  // namespace habitaro::furniture
