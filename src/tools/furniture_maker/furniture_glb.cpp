/*
 * Turns a furniture piece into a binary glTF file, giving each part a material picked from its
 * role and, for some roles, the piece's name. The other entry points end in pieceGlbWithFabrics,
 * which makes one GlbWriter and one FileTextures per file. Materials, textures and images refer to
 * each other by array index, so entries are appended and never reordered. The caller's TextureSets
 * keeps drawn pictures across files, while FileTextures remembers which ones the current file
 * already holds.
 */
#include "tools/furniture_maker/furniture_glb.h"

#include <cmath>
#include <optional>
#include <string>

#include "platform/gltf/glb_writer.h"

namespace habitaro::furniture {
namespace {

constexpr int kRepeat = 10497;
constexpr int kLinear = 9729;
constexpr int kLinearMipmapLinear = 9987;

// A display colour (sRGB, 0..255 each) as glTF's linear colour factor.
nlohmann::json linearColour(int r, int g, int b, float alpha = 1.0f) {
  // Undoes the sRGB curve, which is straight up to 0.04045 (channel 10) and a power above it: 128
  // becomes 0.502, then 0.2159 after rounding. Alpha skips this, being linear already.
  const auto linear = [](int channel) {
    const double c = channel / 255.0;
    const double value = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    return std::round(value * 10000.0) / 10000.0;
  };
  return {linear(r), linear(g), linear(b), alpha};
}

struct MaterialRecipe {
  std::string name;
  std::optional<Family> family;
  nlohmann::json colour;
  float metallic = 0.0f;
  float roughness = 1.0f;  // with textures the map gives the roughness; this scales it
  nlohmann::json emissive;
};

// The metallic factor multiplies the map's metal channel, so the default 0 gives a non-metal
// whatever the map holds.
MaterialRecipe textured(std::string name, Family family, nlohmann::json colour,
                        float metallic = 0.0f, float roughness = 1.0f) {
  MaterialRecipe recipe;
  recipe.name = std::move(name);
  recipe.family = family;
  recipe.colour = std::move(colour);
  recipe.metallic = metallic;
  recipe.roughness = roughness;
  return recipe;
}

// What each role of a piece is made of.
MaterialRecipe materialOf(const std::string& piece, Role role) {
  switch (role) {
    case Role::Upholstery:
      // A terracotta armchair and a sage sofa: warm and calm beside the app's teal.
      return piece == "armchair"
                 ? textured("terracotta fabric", Family::Fabric, linearColour(181, 101, 74))
                 : textured("sage fabric", Family::Fabric, linearColour(132, 150, 128));
    case Role::Wood:
      return piece == "side_table"
                 ? textured("oak", Family::Wood, linearColour(196, 146, 96), 0.0f, 0.85f)
                 : textured("walnut", Family::Wood, linearColour(128, 84, 56), 0.0f, 0.9f);
    case Role::Metal:
      return textured("brushed brass", Family::Metal, linearColour(217, 174, 95), 1.0f, 0.9f);
    case Role::Shade:
      return textured("linen", Family::Fabric, linearColour(239, 230, 216));
    // Without a family no maps are attached, so 0.3 is the roughness itself and not a scale.
    case Role::Bulb: {
      MaterialRecipe bulb;
      bulb.name = "warm bulb";
      bulb.colour = linearColour(255, 244, 224);
      bulb.roughness = 0.3f;
      bulb.emissive = {1.0, 0.8, 0.55};
      return bulb;
    }
  }
  return {};
}

const char* roleName(Role role) {
  switch (role) {
    case Role::Upholstery:
      return "upholstery";
    case Role::Wood:
      return "wood";
    case Role::Metal:
      return "metal";
    case Role::Shade:
      return "shade";
    case Role::Bulb:
      return "bulb";
  }
  return "part";
}

// Adds each family's pictures to the file once; their texture indices.
class FileTextures {
 public:
  // The single sampler sits at index 0, which add() gives to each texture. The writer and the sets
  // are held by reference and must outlive this object.
  FileTextures(GlbWriter& writer, TextureSets& sets) : writer_(writer), sets_(sets) {
    writer_.json()["samplers"] = {{{"magFilter", kLinear},
                                   {"minFilter", kLinearMipmapLinear},
                                   {"wrapS", kRepeat},
                                   {"wrapT", kRepeat}}};
  }
  struct Indices {
    int baseColor, normal, orm;
  };
  Indices of(Family family) {
    if (auto found = added_.find(family); found != added_.end()) return found->second;
    const TextureSet& set = sets_.of(family);
    // Braces evaluate left to right, so the first family gets textures 0, 1 and 2 and the second
    // 3, 4 and 5.
    const Indices indices{add(set.baseColor), add(set.normal), add(set.orm)};
    added_[family] = indices;
    return indices;
  }

 private:
  int add(const std::vector<std::uint8_t>& png) {
    nlohmann::json& json = writer_.json();
    json["images"].push_back({{"bufferView", writer_.addView(png)}, {"mimeType", "image/png"}});
    json["textures"].push_back({{"source", json["images"].size() - 1}, {"sampler", 0}});
    return static_cast<int>(json["textures"].size()) - 1;
  }

  GlbWriter& writer_;
  TextureSets& sets_;
  std::map<Family, Indices> added_;
};

nlohmann::json materialJson(const MaterialRecipe& recipe, FileTextures& textures) {
  nlohmann::json pbr = {{"baseColorFactor", recipe.colour},
                        {"metallicFactor", recipe.metallic},
                        {"roughnessFactor", recipe.roughness}};
  nlohmann::json material = {{"name", recipe.name}};
  if (recipe.family) {
    const FileTextures::Indices maps = textures.of(*recipe.family);
    pbr["baseColorTexture"] = {{"index", maps.baseColor}};
    // One picture serves two slots: glTF reads occlusion from red, roughness from green and
    // metalness from blue. At strength 0.8 a fully occluded texel still keeps 0.2 of the indirect
    // light.
    pbr["metallicRoughnessTexture"] = {{"index", maps.orm}};
    material["occlusionTexture"] = {{"index", maps.orm}, {"strength", 0.8}};
    material["normalTexture"] = {{"index", maps.normal}, {"scale", 1.0}};
  }
  if (!recipe.emissive.is_null()) material["emissiveFactor"] = recipe.emissive;
  material["pbrMetallicRoughness"] = std::move(pbr);
  return material;
}

}  // namespace

// Draws a family on its first request only. Insertions into a std::map move no entries, so a
// returned reference stays valid as long as this object.
const TextureSet& TextureSets::of(Family family) {
  auto found = drawn_.find(family);
  if (found == drawn_.end()) found = drawn_.emplace(family, drawTextures(family, size_)).first;
  return found->second;
}

std::vector<std::uint8_t> pieceGlb(const Piece& piece, TextureSets& sets) {
  return pieceGlbWithFabrics(piece, sets, {});
}

std::vector<std::uint8_t> sofaWithFabricsGlb(TextureSets& textures) {
  for (const Piece& piece : shippedFurniture()) {
    if (piece.name != "sofa") continue;
    // Sage has the same RGB as the sage fabric in materialOf, so the first variant looks like the
    // plain sofa.
    return pieceGlbWithFabrics(
        piece, textures,
        {{"Sage", 132, 150, 128}, {"Navy velvet", 38, 52, 92}, {"Mustard linen", 214, 160, 48}});
  }
  // Without a sofa among the pieces the result is an empty buffer, not a GLB.
  return {};
}

std::vector<std::uint8_t> pieceGlbWithFabrics(const Piece& piece, TextureSets& sets,
                                              const std::vector<Fabric>& fabrics) {
  GlbWriter writer;
  writer.json()["asset"]["generator"] = "habitaro-furniture";
  FileTextures textures(writer, sets);
  for (const auto& [role, mesh] : piece.parts) {
    // materialJson may add images and textures to the same root object while this reference is
    // held. It stays valid because nlohmann's default object is a std::map.
    nlohmann::json& materials = writer.json()["materials"];
    materials.push_back(materialJson(materialOf(piece.name, role), textures));
    // Taken before the fabrics are appended. If the upholstery comes first and has three fabrics,
    // this is 0, the fabrics get 1, 2 and 3, and variants 0, 1 and 2 map to those.
    const int material = static_cast<int>(materials.size()) - 1;
    // The upholstery in each fabric: one material a fabric, chosen by the variant of its name.
    nlohmann::json mappings = nlohmann::json::array();
    if (role == Role::Upholstery) {
      for (std::size_t i = 0; i < fabrics.size(); ++i) {
        const Fabric& fabric = fabrics[i];
        materials.push_back(materialJson(
            textured(fabric.name, Family::Fabric, linearColour(fabric.r, fabric.g, fabric.b)),
            textures));
        mappings.push_back({{"material", materials.size() - 1}, {"variants", {i}}});
      }
    }
    // With mappings the primitive's own material is the first fabric's, which is also what a
    // viewer that ignores the extension shows.
    writer.addMesh(
        {{"attributes",
          {{"POSITION", writer.addFloats(mesh.positions)},
           {"NORMAL", writer.addFloats(mesh.normals)},
           {"TANGENT", writer.addFloats(tangents(mesh))},
           {"TEXCOORD_0", writer.addFloats(mesh.uvs)}}},
         {"indices", writer.addIndices(mesh.indices)},
         {"material", mappings.empty() ? material : mappings[0]["material"].get<int>()}});
    // back() has to be the mesh just added, so this stays between addMesh and the next part.
    if (!mappings.empty()) {
      writer.json()["meshes"].back()["primitives"][0]["extensions"]["KHR_materials_variants"] = {
          {"mappings", mappings}};
    }
    nlohmann::json& node = writer.json()["nodes"].back();
    node["name"] = piece.name + " " + roleName(role);
  }
  // The mappings store positions in this list, so it must keep the order of `fabrics`.
  if (!fabrics.empty()) {
    nlohmann::json variants = nlohmann::json::array();
    for (const Fabric& fabric : fabrics)
      variants.push_back({{"name", fabric.name}});
    writer.json()["extensions"]["KHR_materials_variants"]["variants"] = variants;
    writer.json()["extensionsUsed"] = {"KHR_materials_variants"};
  }
  return writer.glb();
}

}  // namespace habitaro::furniture
