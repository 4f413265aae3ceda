#include "support/hostile_glb.h"

#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>
#include <webp/encode.h>

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "platform/image/picture_codec.h"
#include "support/glb_writer.h"

namespace habitaro::testing {
namespace {

using nlohmann::json;

constexpr int kFloat = 5126;
constexpr std::string_view kFiller = "\"@filler@\"";

Texture solidPicture(int side) {
  Texture picture;
  picture.width = side;
  picture.height = side;
  picture.rgba.assign(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4, 0x80);
  return picture;
}

std::vector<std::uint8_t> webpOf(const Texture& picture) {
  std::uint8_t* output = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(picture.rgba.data(), picture.width,
                                                  picture.height, picture.width * 4, &output);
  std::vector<std::uint8_t> bytes(output, output + size);
  WebPFree(output);
  return bytes;
}

// The writer's file with `filler` written where the JSON holds the string "@filler@": a
// document too large to build as a JSON value in memory.
std::vector<std::uint8_t> withFiller(GlbWriter& writer, const std::string& filler) {
  if (!writer.bin().empty()) writer.json()["buffers"][0]["byteLength"] = writer.bin().size();
  std::string text = writer.json().dump();
  text.replace(text.find(kFiller), kFiller.size(), filler);
  while (text.size() % 4 != 0)
    text.push_back(' ');
  std::vector<std::uint8_t> bin = writer.bin();
  while (bin.size() % 4 != 0)
    bin.push_back(0);
  return glbOf(text, bin);
}

std::string zeros(std::uint64_t count) {
  std::string text = "[";
  text.reserve(count * 2 + 2);
  for (std::uint64_t i = 0; i < count; ++i)
    text += i == 0 ? "0" : ",0";
  return text + "]";
}

std::vector<std::uint8_t> sharedImageView(std::uint64_t images, std::uint64_t bytes) {
  GlbWriter writer;
  std::vector<std::uint8_t> view = encodePng(solidPicture(2048));
  if (view.size() < bytes) view.resize(bytes, 0);  // decoders stop at the picture's end
  const int index = writer.addView(view);
  for (std::uint64_t i = 0; i < images; ++i)
    writer.json()["images"].push_back({{"bufferView", index}, {"mimeType", "image/png"}});
  writer.json()["textures"].push_back({{"source", 0}});
  writer.json()["materials"].push_back(
      {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
  return writer.glb();
}

std::vector<std::uint8_t> inverseBindMatrices(std::uint64_t matrices) {
  GlbWriter writer;
  writer.addMesh({{"attributes", {{"POSITION", writer.addFloats(std::vector<glm::vec3>(3))}}}});
  writer.json()["nodes"][0]["skin"] = 0;
  const int accessor = writer.addAccessor(-1, kFloat, "MAT4", matrices);
  writer.json()["skins"].push_back({{"joints", {0}}, {"inverseBindMatrices", accessor}});
  return writer.glb();
}

std::vector<std::uint8_t> meshoptClaim(std::uint64_t bytes) {
  GlbWriter writer;
  const int stream = writer.addView(std::vector<std::uint8_t>(32, 0xA0));
  const std::uint64_t count = bytes / 4;
  writer.json()["buffers"] =
      json::array({json::object(),
                   {{"byteLength", bytes},
                    {"extensions", {{"EXT_meshopt_compression", {{"fallback", true}}}}}}});
  writer.json()["bufferViews"].push_back(
      {{"buffer", 1},
       {"byteLength", bytes},
       {"byteStride", 4},
       {"extensions",
        {{"EXT_meshopt_compression",
          {{"buffer", 0},
           {"byteOffset", writer.json()["bufferViews"][stream]["byteOffset"]},
           {"byteLength", 32},
           {"byteStride", 4},
           {"count", count},
           {"mode", "ATTRIBUTES"}}}}}});
  const int accessor = writer.addAccessor(1, 5121, "VEC4", count, 0, true);
  writer.addMesh(
      {{"attributes",
        {{"POSITION", writer.addFloats(std::vector<glm::vec3>(3))}, {"COLOR_0", accessor}}}});
  writer.json()["extensionsUsed"] = {"EXT_meshopt_compression"};
  return writer.glb();
}

std::vector<std::uint8_t> morphTargets(std::uint64_t targets) {
  GlbWriter writer;
  const int positions = writer.addAccessor(-1, kFloat, "VEC3", 4'000'000);
  json list = json::array();
  for (std::uint64_t i = 0; i < targets; ++i)
    list.push_back({{"POSITION", positions}});
  writer.addMesh({{"attributes", {{"POSITION", positions}}}, {"targets", list}});
  return writer.glb();
}

std::vector<std::uint8_t> skinJoints(std::uint64_t joints) {
  GlbWriter writer;
  writer.addMesh({{"attributes", {{"POSITION", writer.addFloats(std::vector<glm::vec3>(3))}}}});
  writer.json()["nodes"][0]["skin"] = 0;
  writer.json()["skins"].push_back({{"joints", "@filler@"}});
  return withFiller(writer, zeros(joints));
}

std::vector<std::uint8_t> jsonChunk(std::uint64_t bytes) {
  GlbWriter writer;
  writer.addMesh({{"attributes", {{"POSITION", writer.addFloats(std::vector<glm::vec3>(3))}}}});
  writer.json()["extras"] = "@filler@";
  return withFiller(writer, zeros(bytes / 2));
}

std::vector<std::uint8_t> deepChain(std::uint64_t nodes) {
  GlbWriter writer;
  writer.addMesh({{"attributes", {{"POSITION", writer.addFloats(std::vector<glm::vec3>(3))}}}});
  // Node 0 (the scene's root) shows the mesh, and so does the deepest node.
  json& list = writer.json()["nodes"];
  list[0]["children"] = {1};
  for (std::uint64_t i = 1; i < nodes; ++i) {
    json node = i + 1 < nodes ? json{{"children", {i + 1}}} : json{{"mesh", 0}};
    list.push_back(std::move(node));
  }
  return writer.glb();
}

std::vector<std::uint8_t> pictures(std::uint64_t count, int side) {
  GlbWriter writer;
  const std::vector<std::uint8_t> webp = webpOf(solidPicture(side));
  // One triangle per material, so that a renderer shows (and uploads) every picture.
  const json attributes = {{"POSITION", writer.addFloats(std::vector<glm::vec3>(3))},
                           {"TEXCOORD_0", writer.addFloats(std::vector<glm::vec2>(3))}};
  json primitives = json::array();
  for (std::uint64_t i = 0; i < count; ++i)
    primitives.push_back({{"attributes", attributes}, {"material", i}});
  writer.json()["meshes"].push_back({{"primitives", primitives}});
  writer.addNode({{"mesh", 0}});
  for (std::uint64_t i = 0; i < count; ++i) {
    // A view of its own each: nothing for a loader to share.
    writer.json()["images"].push_back(
        {{"bufferView", writer.addView(webp)}, {"mimeType", "image/webp"}});
    writer.json()["textures"].push_back({{"source", i}});
    writer.json()["materials"].push_back(
        {{"pbrMetallicRoughness",
          {{"baseColorTexture", {{"index", i}}}, {"metallicRoughnessTexture", {{"index", i}}}}}});
  }
  writer.json()["extensionsUsed"] = {"EXT_texture_webp"};
  return writer.glb();
}

std::vector<std::uint8_t> sharedDraco(std::uint64_t primitives, int side) {
  draco::TriangleSoupMeshBuilder builder;
  const int cells = side - 1;
  builder.Start(cells * cells * 2);
  const int position =
      builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
  int face = 0;
  for (int y = 0; y < cells; ++y) {
    for (int x = 0; x < cells; ++x) {
      const glm::vec3 a(x, y, 0), b(x + 1, y, 0), c(x + 1, y + 1, 0), d(x, y + 1, 0);
      builder.SetAttributeValuesForFace(position, draco::FaceIndex(face++), &a, &b, &c);
      builder.SetAttributeValuesForFace(position, draco::FaceIndex(face++), &a, &c, &d);
    }
  }
  const std::unique_ptr<draco::Mesh> mesh = builder.Finalize();
  draco::Encoder encoder;
  draco::EncoderBuffer encoded;
  if (!mesh || !encoder.EncodeMeshToBuffer(*mesh, &encoded).ok()) return {};

  GlbWriter writer;
  const int view =
      writer.addView(std::vector<std::uint8_t>(encoded.data(), encoded.data() + encoded.size()));
  const std::uint64_t points = mesh->num_points();
  const int positions = writer.addAccessor(-1, kFloat, "VEC3", points);
  const int indices = writer.addAccessor(-1, 5125, "SCALAR", mesh->num_faces() * 3ull);
  const json primitive = {
      {"attributes", {{"POSITION", positions}}},
      {"indices", indices},
      {"extensions",
       {{"KHR_draco_mesh_compression",
         {{"bufferView", view},
          {"attributes", {{"POSITION", mesh->attribute(position)->unique_id()}}}}}}}};
  json list = json::array();
  for (std::uint64_t i = 0; i < primitives; ++i)
    list.push_back(primitive);
  writer.json()["meshes"].push_back({{"primitives", list}});
  writer.addNode({{"mesh", 0}});
  writer.json()["extensionsUsed"] = {"KHR_draco_mesh_compression"};
  writer.json()["extensionsRequired"] = {"KHR_draco_mesh_compression"};
  return writer.glb();
}

}  // namespace

std::vector<std::uint8_t> makeHostileGlb(HostileGlb kind, const HostileSize& size) {
  switch (kind) {
    case HostileGlb::SharedImageView:
      return sharedImageView(size.count, size.bytes);
    case HostileGlb::InverseBindMatrices:
      return inverseBindMatrices(size.count);
    case HostileGlb::MeshoptClaim:
      return meshoptClaim(size.bytes);
    case HostileGlb::MorphTargets:
      return morphTargets(size.count);
    case HostileGlb::SkinJoints:
      return skinJoints(size.count);
    case HostileGlb::JsonChunk:
      return jsonChunk(size.bytes);
    case HostileGlb::DeepChain:
      return deepChain(size.count);
    case HostileGlb::Pictures:
      return pictures(size.count, size.side);
    case HostileGlb::SharedDraco:
      return sharedDraco(size.count, size.side);
  }
  return {};
}

std::vector<HostileFile> hostileFiles(bool full) {
  if (full) {
    return {
        {"shared-image-view", HostileGlb::SharedImageView, {.count = 1000, .bytes = 10u << 20}},
        {"inverse-bind-matrices", HostileGlb::InverseBindMatrices, {.count = 16'000'000}},
        {"meshopt-claim", HostileGlb::MeshoptClaim, {.bytes = 1u << 30}},
        {"morph-targets", HostileGlb::MorphTargets, {.count = 50}},
        {"skin-joints", HostileGlb::SkinJoints, {.count = 10'000'000}},
        {"json-chunk", HostileGlb::JsonChunk, {.bytes = 200'000'000}},
        {"deep-chain", HostileGlb::DeepChain, {.count = 15'000}},
        {"pictures", HostileGlb::Pictures, {.count = 4, .side = 8192}},
        {"shared-draco", HostileGlb::SharedDraco, {.count = 1000, .side = 40}},
    };
  }
  return {
      {"shared-image-view", HostileGlb::SharedImageView, {.count = 1000, .bytes = 64u << 10}},
      {"inverse-bind-matrices", HostileGlb::InverseBindMatrices, {.count = 16'000'000}},
      {"meshopt-claim", HostileGlb::MeshoptClaim, {.bytes = 1u << 30}},
      {"morph-targets", HostileGlb::MorphTargets, {.count = 50}},
      {"skin-joints", HostileGlb::SkinJoints, {.count = 100'000}},
      {"json-chunk", HostileGlb::JsonChunk, {.bytes = 300'000}},
      {"deep-chain", HostileGlb::DeepChain, {.count = 15'000}},
      {"pictures", HostileGlb::Pictures, {.count = 4, .side = 8192}},
      {"shared-draco", HostileGlb::SharedDraco, {.count = 200, .side = 20}},
  };
}

}  // namespace habitaro::testing
