#include "support/glb_writer.h"

#include <algorithm>
#include <cmath>

#include "platform/image/picture_codec.h"

namespace habitaro::testing {
namespace {

void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + 4);
}

template <class Vec>
int addVectors(GlbWriter& writer, const std::vector<Vec>& values, std::string_view type) {
  const int view = writer.addView(values);
  const int accessor = writer.addAccessor(view, 5126, type, values.size());
  if constexpr (Vec::length() == 3) {
    glm::vec3 low(1e30f), high(-1e30f);
    for (const Vec& v : values) {
      low = glm::min(low, v);
      high = glm::max(high, v);
    }
    if (!values.empty()) {
      writer.json()["accessors"][accessor]["min"] = {low.x, low.y, low.z};
      writer.json()["accessors"][accessor]["max"] = {high.x, high.y, high.z};
    }
  }
  return accessor;
}

}  // namespace

GlbWriter::GlbWriter() {
  json_ = {{"asset", {{"version", "2.0"}}},
           {"scene", 0},
           {"scenes", {{{"nodes", nlohmann::json::array()}}}}};
}

int GlbWriter::addView(std::span<const std::uint8_t> bytes, int stride) {
  while (bin_.size() % 4 != 0)
    bin_.push_back(0);
  nlohmann::json view = {{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", bytes.size()}};
  if (stride != 0) view["byteStride"] = stride;
  bin_.insert(bin_.end(), bytes.begin(), bytes.end());
  json_["bufferViews"].push_back(view);
  return static_cast<int>(json_["bufferViews"].size()) - 1;
}

int GlbWriter::addAccessor(int view, int componentType, std::string_view type, std::size_t count,
                           std::size_t byteOffset, bool normalized) {
  nlohmann::json accessor = {{"componentType", componentType}, {"type", type}, {"count", count}};
  if (view >= 0) accessor["bufferView"] = view;
  if (byteOffset != 0) accessor["byteOffset"] = byteOffset;
  if (normalized) accessor["normalized"] = true;
  json_["accessors"].push_back(accessor);
  return static_cast<int>(json_["accessors"].size()) - 1;
}

int GlbWriter::addFloats(const std::vector<glm::vec2>& values) {
  return addVectors(*this, values, "VEC2");
}
int GlbWriter::addFloats(const std::vector<glm::vec3>& values) {
  return addVectors(*this, values, "VEC3");
}
int GlbWriter::addFloats(const std::vector<glm::vec4>& values) {
  return addVectors(*this, values, "VEC4");
}

int GlbWriter::addIndices(const std::vector<std::uint32_t>& indices) {
  return addAccessor(addView(indices), 5125, "SCALAR", indices.size());
}

int GlbWriter::addMesh(nlohmann::json primitive) {
  json_["meshes"].push_back({{"primitives", {std::move(primitive)}}});
  const int mesh = static_cast<int>(json_["meshes"].size()) - 1;
  addNode({{"mesh", mesh}});
  return mesh;
}

int GlbWriter::addNode(nlohmann::json node) {
  json_["nodes"].push_back(std::move(node));
  const int index = static_cast<int>(json_["nodes"].size()) - 1;
  json_["scenes"][0]["nodes"].push_back(index);
  return index;
}

std::vector<std::uint8_t> GlbWriter::glb() const {
  nlohmann::json document = json_;
  // Buffer 0 is the BIN chunk; a test may have added others after it.
  if (!bin_.empty()) document["buffers"][0]["byteLength"] = bin_.size();
  std::string text = document.dump();
  while (text.size() % 4 != 0)
    text.push_back(' ');
  std::vector<std::uint8_t> bin = bin_;
  while (bin.size() % 4 != 0)
    bin.push_back(0);
  return glbOf(text, bin);
}

std::vector<std::uint8_t> glbOf(std::string_view json, std::span<const std::uint8_t> bin,
                                std::uint32_t version) {
  std::vector<std::uint8_t> out;
  appendU32(out, 0x46546C67);
  appendU32(out, version);
  const std::size_t length = 12 + 8 + json.size() + (bin.empty() ? 0 : 8 + bin.size());
  appendU32(out, static_cast<std::uint32_t>(length));
  appendU32(out, static_cast<std::uint32_t>(json.size()));
  appendU32(out, 0x4E4F534A);
  out.insert(out.end(), json.begin(), json.end());
  if (!bin.empty()) {
    appendU32(out, static_cast<std::uint32_t>(bin.size()));
    appendU32(out, 0x004E4942);
    out.insert(out.end(), bin.begin(), bin.end());
  }
  return out;
}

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
  const int segments = std::max(3, static_cast<int>(std::sqrt(perPart / 2.0)));
  const int rings = std::max(2, perPart / (2 * segments));
  for (int part = 0; part < parts; ++part) {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<std::uint32_t> indices;
    const glm::vec3 centre(static_cast<float>(part % 4) * 0.5f, static_cast<float>(part / 4) * 0.4f,
                           0);
    for (int r = 0; r <= rings; ++r) {
      const float theta = static_cast<float>(r) / rings * 3.14159265f;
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
