/*
 * Builds meshes, pictures and materials in memory and places them in a scene with a camera. The
 * shape functions fill the vertex and index arrays and then hand the mesh to one finishing step,
 * which derives the vertex count, bounds and sub-mesh ranges. Pictures come from a function called
 * per pixel, are wrapped with their colour-space flag and set on materials under glTF-style names.
 * The wood's colour, roughness and normal pictures are all computed from one grain function, so
 * their rings line up.
 */
#pragma once

// Models made in code for the 3D pass's tests and benchmarks: spheres, boxes and panes with
// normals, tangents and texture coordinates (v growing downwards, as model files give them), and
// generated pictures (a wood grain with its roughness and normal maps, a checker board).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>

#include <glm/glm.hpp>

#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/world/camera.h"
#include "platform/world/material.h"
#include "platform/world/mesh.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro::sample_models {

// Call it once, after positions and indices are complete: it measures both arrays and appends to
// the sub-mesh list, so a second call would list the ranges twice.
inline void finishMesh(Mesh& mesh, std::uint32_t subMeshes = 1) {
  mesh.vertexCount = static_cast<std::uint32_t>(mesh.positions.size());
  for (const glm::vec3& p : mesh.positions)
    mesh.bounds.encapsulate(p);
  const auto count = static_cast<std::uint32_t>(mesh.indices.size());
  // Equal index ranges, whole triangles each.
  const std::uint32_t triangles = count / 3;
  // Multiplying before dividing spreads the remainder and leaves no gap between ranges. Ten
  // triangles in three sub-meshes split at 0, 3, 6 and 10, which gives index counts 9, 9 and 12.
  // With more sub-meshes than triangles some ranges are empty.
  for (std::uint32_t i = 0; i < subMeshes; ++i) {
    const std::uint32_t first = triangles * i / subMeshes * 3;
    const std::uint32_t last = triangles * (i + 1) / subMeshes * 3;
    mesh.subMeshes.push_back({MeshTopology::Triangles, first, last - first});
  }
}

// A UV sphere of `radius` about the origin: `rings` x `segments` quads, 2 * rings * segments
// triangles.
inline std::shared_ptr<Mesh> sphere(float radius, int rings, int segments, bool tangents = true,
                                    std::uint32_t subMeshes = 1) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "sphere";
  constexpr float kPi = std::numbers::pi_v<float>;
  // Both loops include their end value. The last segment repeats the positions of the first with u
  // = 1 instead of 0; sharing those vertices would squeeze the whole picture backwards into the
  // last column. The pole rows likewise hold one vertex per segment at a single point, each with
  // its own u.
  for (int ring = 0; ring <= rings; ++ring) {
    const float v = static_cast<float>(ring) / static_cast<float>(rings);
    const float theta = v * kPi;
    for (int segment = 0; segment <= segments; ++segment) {
      const float u = static_cast<float>(segment) / static_cast<float>(segments);
      const float phi = u * 2.0f * kPi;
      // Theta runs from the top pole (v = 0, n = +y) to the bottom one, and the minus sign on z
      // makes u grow counterclockwise seen from above.
      const glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                        -std::sin(theta) * std::sin(phi));
      mesh->positions.push_back(n * radius);
      mesh->normals.push_back(n);
      // The direction in which u grows, taken from phi alone: it keeps unit length at the poles,
      // where the derivative of the position itself is zero.
      if (tangents) mesh->tangents.emplace_back(-std::sin(phi), 0.0f, -std::cos(phi), 1.0f);
      mesh->texCoords0.emplace_back(u, v);
    }
  }
  // A row has segments + 1 vertices, so adding the stride steps to the same segment one ring
  // further down.
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (std::uint32_t ring = 0; ring < static_cast<std::uint32_t>(rings); ++ring) {
    for (std::uint32_t segment = 0; segment < static_cast<std::uint32_t>(segments); ++segment) {
      const std::uint32_t a = ring * stride + segment;
      const std::uint32_t b = a + stride;
      // Two triangles per quad, counterclockwise seen from outside. In the first and last rings
      // one of the two has no area, because two of its corners meet at the pole.
      mesh->indices.insert(mesh->indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  finishMesh(*mesh, subMeshes);
  return mesh;
}

// An axis-aligned box of `size` about the origin, each face mapped to the whole picture.
inline std::shared_ptr<Mesh> box(glm::vec3 size, bool tangents = true) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "box";
  const glm::vec3 half = size * 0.5f;
  const glm::vec3 normals[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
  for (const glm::vec3& n : normals) {
    // World up serves the four side faces; for the top and bottom it is parallel to the normal and
    // the cross product would vanish, so z is used there. The top face gets up = (0, 0, -1) and
    // right = (1, 0, 0).
    const glm::vec3 up = std::abs(n.y) > 0.5f ? glm::vec3(0, 0, -n.y) : glm::vec3(0, 1, 0);
    const glm::vec3 right = glm::cross(up, n);
    const auto first = static_cast<std::uint32_t>(mesh->positions.size());
    // Starting at the lower left and going counterclockwise seen from outside; the index order
    // below relies on this.
    const glm::vec2 corners[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};  // uv, v down
    for (const glm::vec2 uv : corners) {
      // First a corner of the cube from -1 to 1, with v = 0 at the upper edge; scaling by the half
      // size then gives the box. The corner (0, 1) becomes n - right - up.
      const glm::vec3 p = n + right * (uv.x * 2.0f - 1.0f) + up * (1.0f - uv.y * 2.0f);
      mesh->positions.push_back(p * half);
      mesh->normals.push_back(n);
      if (tangents) mesh->tangents.emplace_back(right, 1.0f);
      mesh->texCoords0.push_back(uv);
      // The second set covers just the upper left quarter of a picture, so the two sets can be
      // told apart in a rendering.
      mesh->texCoords1.push_back(uv * 0.5f);
    }
    mesh->indices.insert(mesh->indices.end(),
                         {first, first + 1, first + 2, first, first + 2, first + 3});
  }
  finishMesh(*mesh);
  return mesh;
}

// Calls fill(x, y) once per pixel, row by row from y = 0, and expects a glm::vec4 of red, green,
// blue and alpha. The calls are over when this returns, so a lambda may capture the caller's
// locals by reference.
template <class Fill>
std::shared_ptr<Texture> picture(int width, int height, Fill fill) {
  auto texture = std::make_shared<Texture>();
  texture->width = width;
  texture->height = height;
  texture->rgba.resize(static_cast<std::size_t>(width) * height * 4);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Clamping keeps the conversion to a byte in range, and rounding picks the nearest level:
      // 0.5 becomes 128 and anything above 1 becomes 255.
      const glm::vec4 c = glm::clamp(fill(x, y), 0.0f, 1.0f);
      std::uint8_t* out = &texture->rgba[(static_cast<std::size_t>(y) * width + x) * 4];
      for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(std::lround(c[i] * 255.0f));
    }
  }
  return texture;
}

// The flag says how the bytes are to be read: true for colours, false for pictures that hold data,
// such as roughness or normals.
inline std::shared_ptr<MaterialTexture> materialTexture(std::shared_ptr<const Texture> picture,
                                                        bool srgb) {
  auto texture = std::make_shared<MaterialTexture>();
  texture->picture = std::move(picture);
  texture->srgb = srgb;
  return texture;
}

// Rings of a wood grain across the picture, wavering; 0 in the early wood, 1 in the late.
inline float woodGrain(int x, int y, int side) {
  const float u = static_cast<float>(x) / static_cast<float>(side);
  const float v = static_cast<float>(y) / static_cast<float>(side);
  const float wave = 0.015f * std::sin(v * 6.3f + u * 2.0f) + 0.006f * std::sin(v * 23.0f);
  // About nine rings across the width, unevenly spaced by the sine; the fraction taken next runs
  // from 0 to 1 within each ring.
  const float rings = (u + wave) * 9.0f + 0.3f * std::sin(u * 17.0f);
  const float ring = rings - std::floor(rings);
  // Zero up to 0.45 of a ring, then a slow climb to 1 at 0.9, and a sudden fall where the next
  // ring begins. At 0.675 the smoothstep gives 0.5 and the square 0.25.
  const float late = std::pow(glm::smoothstep(0.45f, 0.9f, ring), 2.0f);
  // Fine fibres along the grain.
  const float fibre = 0.5f + 0.5f * std::sin(u * 610.0f + std::sin(v * 9.0f) * 3.0f);
  return glm::clamp(late * 0.85f + fibre * 0.15f, 0.0f, 1.0f);
}

// An oiled oak: warm brown grain, rough early wood and smoother late wood, grooves in the normal
// map along the rings.
inline std::shared_ptr<Material> woodMaterial(int side = 128) {
  // The three pictures must use the same `side`, because the grain depends on x / side and would
  // otherwise run differently in each.
  auto material = std::make_shared<Material>();
  material->name = "oak";
  const glm::vec3 early(0.52f, 0.36f, 0.22f);
  const glm::vec3 late(0.33f, 0.2f, 0.11f);
  material->setTexture("baseColorTexture",
                       materialTexture(picture(side, side,
                                               [&](int x, int y) {
                                                 // True below because these are colours; the two data
                                                 // pictures pass false.
                                                 return glm::vec4(
                                                     glm::mix(early, late, woodGrain(x, y, side)),
                                                     1.0f);
                                               }),
                                       true));
  material->setTexture("metallicRoughnessTexture",
                       materialTexture(picture(side, side,
                                               [&](int x, int y) {
                                                 const float g = woodGrain(x, y, side);
                                                 // glTF's channel layout: roughness in green,
                                                 // metalness in blue. Roughness falls from 0.75 where
                                                 // the grain is 0 to 0.45 where it is 1.
                                                 return glm::vec4(1.0f, 0.75f - 0.3f * g, 0.0f,
                                                                  1.0f);
                                               }),
                                       false));
  material->setTexture(
      "normalTexture",
      materialTexture(picture(side, side,
                              [&](int x, int y) {
                                // The difference between the right and left neighbours, wrapped at
                                // the borders; adding `side` before subtracting 1 keeps the left
                                // index from going negative. The difference is not divided by the
                                // pixel distance, so the depth of the relief changes with `side`.
                                const float slope = woodGrain((x + 1) % side, y, side) -
                                                    woodGrain((x + side - 1) % side, y, side);
                                // The normal leans away from the side where the grain rises. A
                                // slope of 0.5 gives about (-0.37, 0, 0.93), stored as (0.31, 0.5,
                                // 0.96); a flat spot is stored as (0.5, 0.5, 1).
                                const glm::vec3 n =
                                    glm::normalize(glm::vec3(-slope * 0.8f, 0.0f, 1.0f));
                                return glm::vec4(n * 0.5f + 0.5f, 1.0f);
                              }),
                      false));
  // The roughness factor of 1 leaves the picture's values as they are, since glTF multiplies
  // factor and texture.
  material->setFloat("metallicFactor", 0.0f);
  material->setFloat("roughnessFactor", 1.0f);
  return material;
}

inline std::shared_ptr<Material> plainMaterial(std::string name, glm::vec4 baseColor,
                                               float metallic, float roughness) {
  auto material = std::make_shared<Material>();
  material->name = std::move(name);
  material->setColor("baseColorFactor", baseColor);
  material->setFloat("metallicFactor", metallic);
  material->setFloat("roughnessFactor", roughness);
  return material;
}

// `count` materials taking turns: wood (256 px grain) first, then a plain blue fabric.
inline std::vector<std::shared_ptr<Material>> woodAndFabricMaterials(int count) {
  // Each even slot makes a wood material of its own with three new 256 x 256 pictures, so nothing
  // is shared between entries and a large count costs time and memory. A count of 3 gives wood,
  // fabric, wood.
  std::vector<std::shared_ptr<Material>> materials;
  for (int i = 0; i < count; ++i) {
    materials.push_back(i % 2 == 0
                            ? woodMaterial(256)
                            : plainMaterial("fabric", {0.3f, 0.35f, 0.5f, 1.0f}, 0.0f, 0.8f));
  }
  return materials;
}

// The position is local, so under a parent it counts from that parent. The mesh and materials are
// shared pointers: one mesh can be passed for several models without copying its data.
inline MeshRenderer& addModel(Scene& scene, const std::string& name, std::shared_ptr<Mesh> mesh,
                              std::vector<std::shared_ptr<Material>> materials, glm::vec3 position,
                              GameObject* parent = nullptr) {
  GameObject& object = scene.createObject(name, parent);
  object.transform().setLocalPosition(position);
  auto& renderer = object.addComponent<MeshRenderer>();
  renderer.mesh = std::move(mesh);
  renderer.sharedMaterials = std::move(materials);
  return renderer;
}

// A camera at `eye` looking at `target`, clearing to a light studio grey.
inline Camera& lookAt(Scene& scene, glm::vec3 eye, glm::vec3 target, float fieldOfView = 35.0f) {
  // `eye` and `target` must differ, and the view must not run straight up or down: in those cases
  // a vector below has zero length and cannot be normalized.
  GameObject& object = scene.createObject("Camera");
  object.transform().setLocalPosition(eye);
  const glm::vec3 forward = glm::normalize(target - eye);
  // The camera looks along its +z with +y up.
  const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), forward));
  // Already of unit length, being the cross product of two perpendicular unit vectors.
  const glm::vec3 up = glm::cross(forward, right);
  // The columns are the images of the camera's x, y and z axes. From (0, 0, -3) towards the origin
  // they are the unit axes, so the rotation is the identity.
  object.transform().setLocalRotation(glm::quat_cast(glm::mat3(right, up, forward)));
  auto& camera = object.addComponent<Camera>();
  camera.fieldOfView = fieldOfView;
  camera.clearColor = {0.86f, 0.86f, 0.87f, 1.0f};
  return camera;
}

}  // namespace habitaro::sample_models
