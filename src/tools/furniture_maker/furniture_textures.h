#pragma once

// Tileable material pictures drawn from noise: wood, woven fabric and brushed metal. Each set
// has a base colour (light tones that the material's colour factor tints), a tangent-space
// normal map and an occlusion-roughness-metallic map (R occlusion, G roughness, B metallic, as
// glTF reads them), each a PNG.

#include <cstdint>
#include <vector>

namespace habitaro::furniture {

enum class Family { Wood, Fabric, Metal };

struct TextureSet {
  std::vector<std::uint8_t> baseColor;
  std::vector<std::uint8_t> normal;
  std::vector<std::uint8_t> orm;
};

TextureSet drawTextures(Family family, int size);

// Metres of surface that one repeat of the family's pictures covers.
float tileMetres(Family family);

}  // namespace habitaro::furniture
