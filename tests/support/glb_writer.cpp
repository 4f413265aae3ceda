/*
 * Builds a furniture-like GLB model in memory from a triangle budget, a part count and a texture
 * size. An optional generated PNG is stored first, then each part adds its own vertices, indices,
 * material and mesh to one writer, which finally serialises everything. Nothing is random, so
 * equal arguments give the same geometry and pixels.
 */
#include "support/glb_writer.h"

#include <algorithm>
#include <cmath>

#include "platform/image/picture_codec.h"

namespace habitaro::testing {

// The triangle count is a target, not a promise: 10000 triangles in 4 parts gives 2500 per part, a
// grid of 35 by 35 and so 2450 each, 9800 in all. Small budgets are raised to at least 12 per
// part. A textureSide of zero or less leaves the texture out.
std::vector<std::uint8_t> makeFurnitureModel(int triangles, int parts, int textureSide) {
  GlbWriter writer;
  int texture = -1;
  if (textureSide > 0) {
    Texture picture;
    picture.width = picture.height = textureSide;
    picture.rgba.resize(static_cast<std::size_t>(textureSide) * textureSide * 4);
    for (int y = 0; y < textureSide; ++y) {
      for (int x = 0; x < textureSide; ++x) {
        std::uint8_t* p = &picture.rgba[(static_cast<std::size_t>(y) * textureSide + x) * 4];
        // Wood-like grain: bands along x with a little noise, so the PNG does not shrink to
        // nothing and its decoding costs what a real texture's does.
        const int grain = static_cast<int>(40 * std::sin(x * 0.05 + std::sin(y * 0.02) * 3));
        // Unsigned arithmetic wraps instead of overflowing on large pictures. The result is 0 to
        // 22, so red stays within 110 to 212.
        const int noise = static_cast<int>((x * 7919u + y * 104729u) % 23u);
        p[0] = static_cast<std::uint8_t>(std::clamp(150 + grain + noise, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(100 + grain / 2 + noise, 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(60 + noise, 0, 255));
        p[3] = 255;
      }
    }
    const std::vector<std::uint8_t> png = encodePng(picture);
    writer.json()["images"] = {{{"bufferView", writer.addView(png)}, {"mimeType", "image/png"}}};
    writer.json()["textures"] = {{{"source", 0}}};
    texture = 0;
  }
  // Each part is a sphere squashed into a rounded box: a (rings x segments) grid.
  const int perPart = std::max(2, triangles / std::max(1, parts));
  // Two triangles per cell and a roughly square grid give the square root of half the budget.
  const int segments = std::max(3, static_cast<int>(std::sqrt(perPart / 2.0)));
  const int rings = std::max(2, perPart / (2 * segments));
  for (int part = 0; part < parts; ++part) {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    // Rows of four: part 5 sits at x 0.5, y 0.4. Boxes are at most 0.4 wide and 0.3 high, so
    // neighbours stay 0.1 apart.
    const glm::vec3 centre(static_cast<float>(part % 4) * 0.5f, static_cast<float>(part / 4) * 0.4f,
                           0);
    for (int r = 0; r <= rings; ++r) {
      const float theta = static_cast<float>(r) / rings * 3.14159265f;
      // The end column repeats the first one's position so that u can reach 1 at the seam instead
      // of jumping back to 0.
      for (int s = 0; s <= segments; ++s) {
        const float phi = static_cast<float>(s) / segments * 6.2831853f;
        glm::vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta),
                    std::sin(theta) * std::sin(phi));
        // Rounded box: push the sphere towards a cube.
        const glm::vec3 boxy = glm::sign(n) * glm::pow(glm::abs(n), glm::vec3(0.3f));
        positions.push_back(centre + boxy * glm::vec3(0.2f, 0.15f, 0.25f));
        normals.push_back(n);
        uvs.emplace_back(static_cast<float>(s) / segments, static_cast<float>(r) / rings);
      }
    }
    for (int r = 0; r < rings; ++r) {
      for (int s = 0; s < segments; ++s) {
        // A row holds segments + 1 vertices. With 35 segments, r = 1 and s = 2 give a = 38 and b =
        // 74.
        const std::uint32_t a = static_cast<std::uint32_t>(r * (segments + 1) + s);
        const std::uint32_t b = a + static_cast<std::uint32_t>(segments + 1);
        indices.insert(indices.end(), {a, b, a + 1, a + 1, b, b + 1});
      }
    }
    nlohmann::json material = {
        {"pbrMetallicRoughness",
         {{"baseColorFactor", {1.0, 0.9 - part * 0.05, 0.8, 1.0}}, {"roughnessFactor", 0.6}}}};
    if (texture >= 0) material["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", texture}};
    writer.json()["materials"].push_back(material);
    // The part number doubles as the material index, which holds because each pass pushes exactly
    // one material before its mesh.
    writer.addMesh({{"attributes",
                     {{"POSITION", writer.addFloats(positions)},
                      {"NORMAL", writer.addFloats(normals)},
                      {"TEXCOORD_0", writer.addFloats(uvs)}}},
                    {"indices", writer.addIndices(indices)},
                    {"material", part}});
  }
  return writer.glb();
}

}  // namespace habitaro::testing
