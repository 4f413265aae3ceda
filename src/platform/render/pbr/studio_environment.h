#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

namespace habitaro {

// The light a model is shown in: a photo studio made in code. A dim grey room, dark below the
// horizon, with a large bright soft box above and in front of the viewer (the key), a dimmer one
// to the left (the fill) and two narrow strips behind the model for its edges. Most of the light
// comes from the boxes, so a diffuse surface is lit evenly from every side that faces the viewer
// while mirrors and polished metal reflect bright boxes beside a dark room and read deep.
//
// Directions are in studio space: +y up, the viewer looking along +z (so "in front of the model"
// is -z). The 3D pass turns the studio with the camera's heading, so every camera sees the model
// lit from above and in front, the way products are photographed.
struct StudioLight {
  glm::vec3 direction;  // towards the light, unit length
  glm::vec3 color;      // linear radiance scale of the key light (the one direct light)
};

// The studio's radiance seen along `direction` (unit length), linear.
glm::vec3 studioRadiance(glm::vec3 direction);
// The key light, aligned with the key soft box.
StudioLight studioKeyLight();

// What the shader samples: the studio prefiltered for the GGX lobe at growing roughness, one cube
// map level per step (level 0 mirror-like, the last fully rough), and its diffuse irradiance as
// nine spherical-harmonics coefficients.
struct StudioEnvironment {
  int size = 0;  // side of level 0's faces
  // Per level: six faces in GL order (+x, -x, +y, -y, +z, -z), rows top first, RGBA half floats.
  std::vector<std::vector<std::uint16_t>> levels;
  // Lambert's outgoing radiance for a white surface with normal n is the sum of shBasis(n)[i] *
  // irradianceSh[i] (the cosine lobe and 1/pi are folded in).
  std::array<glm::vec3, 9> irradianceSh{};

  // Computed on the CPU in a few tens of milliseconds; the same every time.
  static StudioEnvironment generate(int size = 64, int levelCount = 6);
};

// The direction a texel centre of a cube face looks along (GL's face layout), unit length.
glm::vec3 cubeFaceDirection(int face, int x, int y, int size);

}  // namespace habitaro
