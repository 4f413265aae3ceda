/*
 * Builds a GLB in memory from two growing parts: a glTF JSON document and the bytes of its BIN
 * chunk. The add functions append an entry and return its index, which the caller passes on, from
 * view to accessor to primitive to mesh to scene node. glb() pads copies of both parts and hands
 * them to glbOf, which frames them without changing them.
 */
#include "platform/gltf/glb_writer.h"

namespace habitaro {
namespace {

// Copies the value in the host's byte order. GLB fields are little-endian, so this relies on a
// little-endian host.
void appendU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
  out.insert(out.end(), bytes, bytes + 4);
}

template <class Vec>
int addVectors(GlbWriter& writer, const std::vector<Vec>& values, std::string_view type) {
  const int view = writer.addView(values);
  const int accessor = writer.addAccessor(view, 5126, type, values.size());
  // Bounds are kept for three-component vectors alone, since glTF demands min and max on POSITION
  // accessors. Values (1,2,3) and (0,5,-1) give min (0,2,-1) and max (1,5,3). An empty list gets
  // no bounds, as the start values would be written otherwise.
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
  // addNode appends to scenes[0].nodes, so the scene has to exist from the start.
  json_ = {{"asset", {{"version", "2.0"}}},
           {"scene", 0},
           {"scenes", {{{"nodes", nlohmann::json::array()}}}}};
}

int GlbWriter::addView(std::span<const std::uint8_t> bytes, int stride) {
  // Padding comes before the offset is taken: with 6 bytes present, two zeros are added and the
  // view starts at 8. The padding belongs to no view's byteLength.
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
  // A negative view leaves bufferView out, which glTF reads as an accessor full of zeros. The
  // other optional members are likewise written only when they differ from their defaults.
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
  // A node added here becomes a root of scene 0 as well as an entry in the node list.
  json_["scenes"][0]["nodes"].push_back(index);
  return index;
}

std::vector<std::uint8_t> GlbWriter::glb() const {
  // Works on a copy, so the writer can take more views and be written out again.
  nlohmann::json document = json_;
  // Buffer 0 is the BIN chunk; a test may have added others after it.
  if (!bin_.empty()) document["buffers"][0]["byteLength"] = bin_.size();
  std::string text = document.dump();
  // Chunks must end on a 4-byte boundary. Spaces after the JSON keep it valid: 21 characters
  // become 24.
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
  // The total counts 12 bytes of file header and 8 for each chunk's length and type. JSON of 24
  // bytes with a BIN of 8 gives 12 + 8 + 24 + 8 + 8 = 60. An empty BIN is left out together with
  // its header.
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

}  // namespace habitaro
