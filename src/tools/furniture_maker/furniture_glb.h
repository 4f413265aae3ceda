#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tools/furniture_maker/furniture_pieces.h"
#include "tools/furniture_maker/furniture_textures.h"

namespace habitaro::furniture {

// The pictures of each material family, drawn once and shared by every model written.
class TextureSets {
 public:
  explicit TextureSets(int size) : size_(size) {}
  const TextureSet& of(Family family);

 private:
  int size_;
  std::map<Family, TextureSet> drawn_;
};

// A piece as a GLB file: one node a role, each with its mesh (positions, normals, tangents,
// texture coordinates) and its material, named after the piece and the role. Textured materials
// carry base colour, normal and occlusion-roughness-metallic maps that repeat over the surface.
std::vector<std::uint8_t> pieceGlb(const Piece& piece, TextureSets& textures);

// A fabric a seller offers a piece in: a variant's name and its display colour (sRGB).
struct Fabric {
  std::string name;
  int r, g, b;
};

// The piece with its upholstery in each of `fabrics` as material variants
// (KHR_materials_variants), the first one shown until another is chosen.
std::vector<std::uint8_t> pieceGlbWithFabrics(const Piece& piece, TextureSets& textures,
                                              const std::vector<Fabric>& fabrics);

// The three-seat sofa in sage, navy velvet and mustard linen.
std::vector<std::uint8_t> sofaWithFabricsGlb(TextureSets& textures);

}  // namespace habitaro::furniture
