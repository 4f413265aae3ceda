#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "platform/world/mesh.h"

namespace habitaro::room {

// Simple solids for the simulated room's scenery, made at scene build. Metres, y up, triangles
// counter-clockwise seen from outside. Each solid goes into one sub-mesh (a material slot) of
// the piece being built; texture coordinates are metres over `tile`, so a picture keeps its
// scale on every part.
class MeshBuilder {
 public:
  // Further solids go into sub-mesh `slot` (slots are kept in ascending order).
  MeshBuilder& slot(int slot);

  // A box of full size `size` centred on `place`'s origin, its edges rounded by `radius` over
  // `steps` facets (0: sharp), its flat faces split `flat` times each way (a cushion's top
  // rises by `bulge` in the middle).
  MeshBuilder& box(const glm::mat4& place, glm::vec3 size, float radius = 0.0f, int steps = 0,
                   float tile = 1.0f, float bulge = 0.0f, int flat = 1);
  // An upright (tapered) cylinder from y = 0 to `height` at `place`, with its top and bottom
  // unless `open` (a lamp shade).
  MeshBuilder& cylinder(const glm::mat4& place, float radiusBottom, float radiusTop, float height,
                        int segments, float tile = 1.0f, bool open = false);
  // An ellipsoid of these radii centred on `place`'s origin.
  MeshBuilder& ellipsoid(const glm::mat4& place, glm::vec3 radii, int segments, int rings);
  // A flat quad a, b, c, d (counter-clockwise seen from its front), `uv` the texture
  // coordinates of its corners.
  MeshBuilder& quad(glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec2 uvA,
                    glm::vec2 uvC);
  // A slab whose outline is `outline` ((x, z) corners, either winding) from y0 up to y1.
  MeshBuilder& slab(const std::vector<glm::vec2>& outline, float y0, float y1, float tile = 1.0f);
  // The colour the following vertices carry (the material's colour is multiplied by it).
  MeshBuilder& color(glm::vec4 color);

  bool empty() const;
  std::size_t triangleCount() const;
  // One mesh with a sub-mesh per slot used, in slot order; the slots it has, in that order.
  std::shared_ptr<Mesh> build(std::string name, std::vector<int>* slots = nullptr) const;

 private:
  struct Part {
    int slot = 0;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> normals;
    std::vector<glm::vec2> uvs;
    std::vector<glm::vec4> colors;
    std::vector<std::uint32_t> indices;
  };
  Part& current();
  std::uint32_t vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv);

  std::vector<Part> parts_;
  int slot_ = 0;
  glm::vec4 color_{1.0f};
};

// A placement: translation, then a turn about y by `yawDegrees` (a heading: 0 faces +z, 90
// faces +x).
glm::mat4 placeAt(glm::vec3 position, float yawDegrees = 0.0f);

}  // namespace habitaro::room
