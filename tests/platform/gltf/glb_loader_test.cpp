// Models written by the test GLB writer, one feature of the format each, read back through the
// loader: what arrives in ModelData must be what the file says, in the conventions of
// gltf_model.h.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/gltf/glb_loader.h"
#include "support/glb_writer.h"
#include "support/glm_expect.h"

namespace habitaro::gltf {
namespace {

using habitaro::testing::GlbWriter;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The corners lie in the plane z = 0 and use only 0 and 1, which floats hold exactly, so tests can
// compare what comes back with plain equality. Its box runs from (0, 0, 0) to (1, 1, 0).
const std::vector<glm::vec3> kTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// Returns a value, so it cannot use ASSERT_TRUE, which needs a void function. A refused file is
// recorded as a failure and yields an empty ModelData; a test that then indexes into a list should
// assert its size first or go through firstPrimitive.
ModelData parsed(const GlbWriter& writer, const LoadLimits& limits = {}) {
  Result<ModelData> model = parseGlb(writer.glb(), limits);
  EXPECT_TRUE(model.ok()) << model.error();
  return model.ok() ? std::move(model).value() : ModelData{};
}

// The reference points into `model`, which must outlive it: bind the parsed model to a variable
// before keeping the result. For a model without meshes or primitives it gives a static empty
// primitive, so checks after a failed load fail on their values instead of reading out of range.
const PrimitiveData& firstPrimitive(const ModelData& model) {
  static const PrimitiveData kNone;
  if (model.meshes.empty() || model.meshes[0].primitives.empty()) return kNone;
  return model.meshes[0].primitives[0];
}

TEST(GlbLoader, ReadsScenesNodesMeshesAndMaterials) {
  GlbWriter writer;
  // Has to be a reference: edits to a copy would not reach the bytes that writer.glb() produces.
  auto& json = writer.json();
  json["materials"] = {{{"name", "Oak"},
                        {"pbrMetallicRoughness",
                         {{"baseColorFactor", {0.5, 0.25, 1.0, 0.75}},
                          {"metallicFactor", 0.0},
                          {"roughnessFactor", 0.4}}}}};
  // Deliberately not 0, 1, 2: that is the order given to vertices without indices, so the check
  // below can tell that the file's own list was read.
  const std::vector<std::uint16_t> indices{0, 2, 1};
  writer.addMesh(
      {{"attributes",
        {{"POSITION", writer.addFloats(kTriangle)},
         {"NORMAL", writer.addFloats(std::vector<glm::vec3>(3, {0, 0, 1}))},
         {"TEXCOORD_0", writer.addFloats(std::vector<glm::vec2>{{0, 0}, {1, 0}, {0, 1}})}}},
       {"indices", writer.addAccessor(writer.addView(indices), 5123, "SCALAR", 3)},
       {"material", 0}});
  // These members go onto the node that addMesh put in the document, so they must come after it.
  // The test never sets that node's mesh itself, yet expects it to be 0.
  json["nodes"][0]["name"] = "Seat";
  json["nodes"][0]["translation"] = {1, 2, 3};
  // The file's order is x, y, z, w: a quarter turn about y, as sin 45° = cos 45° = 0.7071068. The
  // checks read w and y by name, so a loader that mixed up the order would put a value in x or z
  // and fail.
  json["nodes"][0]["rotation"] = {0, 0.7071068, 0, 0.7071068};
  json["nodes"][0]["scale"] = {2, 2, 2};
  // The parent is node 1 and its child node 0, so the child comes first in the array. The file
  // states only `children`; nodes[0].parent has to be worked out from that list.
  json["nodes"].push_back({{"name", "Frame"}, {"children", {0}}});
  // The default scene is the second one, so an expected 1 cannot be mistaken for the fallback to 0
  // that the next test covers.
  json["scenes"] = {{{"name", "First"}, {"nodes", {0}}}, {{"name", "Main"}, {"nodes", {1}}}};
  json["scene"] = 1;

  const ModelData model = parsed(writer);
  ASSERT_EQ(model.scenes.size(), 2u);
  EXPECT_EQ(model.defaultScene, 1);
  EXPECT_EQ(model.scenes[1].name, "Main");
  ASSERT_EQ(model.nodes.size(), 2u);
  EXPECT_EQ(model.nodes[0].parent, 1);
  EXPECT_THAT(model.nodes[1].children, ElementsAre(0));
  EXPECT_EQ(model.nodes[0].mesh, 0);
  EXPECT_EQ(model.nodes[0].translation, glm::vec3(1, 2, 3));
  EXPECT_NEAR(model.nodes[0].rotation.w, 0.7071068f, 1e-6f);
  EXPECT_NEAR(model.nodes[0].rotation.y, 0.7071068f, 1e-6f);
  EXPECT_EQ(model.nodes[0].scale, glm::vec3(2));
  const PrimitiveData& primitive = firstPrimitive(model);
  EXPECT_EQ(primitive.mode, PrimitiveMode::Triangles);
  EXPECT_EQ(primitive.positions, kTriangle);
  EXPECT_EQ(primitive.normals.size(), 3u);
  EXPECT_EQ(primitive.texCoords0[2], glm::vec2(0, 1));
  EXPECT_THAT(primitive.indices, ElementsAre(0, 2, 1));
  // Bounds are taken per component, so the maximum need not be a vertex: x = 1 comes from the
  // second corner and y = 1 from the third.
  EXPECT_EQ(primitive.boundsMin, glm::vec3(0));
  EXPECT_EQ(primitive.boundsMax, glm::vec3(1, 1, 0));
  ASSERT_EQ(model.materials.size(), 1u);
  EXPECT_EQ(model.materials[0].name, "Oak");
  // Factors that are exact in binary (0.5, 0.25, 0.75) are compared with plain equality; 0.4 is
  // not exact, hence the tolerant comparison for roughness.
  EXPECT_EQ(model.materials[0].baseColorFactor, glm::vec4(0.5, 0.25, 1.0, 0.75));
  EXPECT_EQ(model.materials[0].metallicFactor, 0.0f);
  EXPECT_FLOAT_EQ(model.materials[0].roughnessFactor, 0.4f);
}

TEST(GlbLoader, WithoutSceneTheFirstIsTheDefaultAndWithoutIndicesVerticesAreInOrder) {
  GlbWriter writer;
  // The writer's document names a default scene by itself, so the member has to be removed to
  // reach the fallback.
  writer.json().erase("scene");
  writer.addMesh({{"attributes", {{"POSITION", writer.addFloats(kTriangle)}}}});
  const ModelData model = parsed(writer);
  EXPECT_EQ(model.defaultScene, 0);
  EXPECT_THAT(firstPrimitive(model).indices, ElementsAre(0, 1, 2));
}

// One stored element and the values it must decode to. The raw bytes are kept so that a single
// table can hold elements of different widths.
struct ComponentCase {
  const char* name;
  int componentType;
  bool normalized;
  std::vector<std::uint8_t> bytes;  // two components of one element
  glm::vec2 expected;
};

TEST(GlbLoader, DecodesEveryComponentTypeWithAndWithoutNormalisation) {
  // Copies both values as they lie in memory. GLB data is little-endian, so the tables below match
  // the format on a little-endian host.
  const auto bytesOf = [](auto a, auto b) {
    std::vector<std::uint8_t> out(sizeof(a) * 2);
    std::memcpy(out.data(), &a, sizeof(a));
    std::memcpy(out.data() + sizeof(a), &b, sizeof(b));
    return out;
  };
  // Signed normalised values are divided by the largest positive value and held at -1: -128 / 127
  // would be about -1.008 and becomes -1, while -127 / 127 is -1 already. Unsigned ones divide by
  // the full range, so 51 / 255 = 0.2. Without normalisation the integer is kept as a float, so
  // 300 stays 300.
  const ComponentCase cases[] = {
      {"normalized byte", 5120, true, bytesOf(std::int8_t{-128}, std::int8_t{127}), {-1, 1}},
      {"normalized byte half", 5120, true, bytesOf(std::int8_t{-127}, std::int8_t{0}), {-1, 0}},
      {"normalized unsigned byte",
       5121,
       true,
       bytesOf(std::uint8_t{255}, std::uint8_t{51}),
       {1, 0.2f}},
      {"normalized short", 5122, true, bytesOf(std::int16_t{-32768}, std::int16_t{32767}), {-1, 1}},
      {"normalized unsigned short",
       5123,
       true,
       bytesOf(std::uint16_t{65535}, std::uint16_t{0}),
       {1, 0}},
      {"quantised byte", 5120, false, bytesOf(std::int8_t{-3}, std::int8_t{7}), {-3, 7}},
      {"quantised unsigned short",
       5123,
       false,
       bytesOf(std::uint16_t{300}, std::uint16_t{2}),
       {300, 2}},
      {"float", 5126, false, bytesOf(0.25f, -8.5f), {0.25f, -8.5f}},
  };
  for (const ComponentCase& c : cases) {
    SCOPED_TRACE(c.name);
    GlbWriter writer;
    const int uv =
        writer.addAccessor(writer.addView(c.bytes), c.componentType, "VEC2", 1, 0, c.normalized);
    // Mode 0 draws points, for which a single vertex is a whole primitive. The position list has
    // one entry to match the one texture coordinate under test.
    writer.addMesh({{"mode", 0},
                    {"attributes",
                     {{"POSITION", writer.addFloats(std::vector<glm::vec3>{{0, 0, 0}})},
                      {"TEXCOORD_0", uv}}}});
    const ModelData model = parsed(writer);
    ASSERT_EQ(firstPrimitive(model).texCoords0.size(), 1u);
    EXPECT_NEAR(firstPrimitive(model).texCoords0[0].x, c.expected.x, 1e-6f);
    EXPECT_NEAR(firstPrimitive(model).texCoords0[0].y, c.expected.y, 1e-6f);
  }
}

TEST(GlbLoader, ReadsInterleavedAttributesThroughTheirStride) {
  // position xyz, normal xyz per vertex in one view of stride 24.
  std::vector<float> interleaved;
  // Each vertex is six floats, 24 bytes, with its normal at byte 12. A reader that took positions
  // as tightly packed would find the first normal, (0, 0, 1), where the second position should be.
  for (const glm::vec3& p : kTriangle)
    interleaved.insert(interleaved.end(), {p.x, p.y, p.z, 0, 0, 1});
  GlbWriter writer;
  const int view = writer.addView(interleaved, 24);
  writer.addMesh({{"attributes",
                   {{"POSITION", writer.addAccessor(view, 5126, "VEC3", 3)},
                    {"NORMAL", writer.addAccessor(view, 5126, "VEC3", 3, 12)}}}});
  const ModelData model = parsed(writer);
  EXPECT_EQ(firstPrimitive(model).positions, kTriangle);
  EXPECT_EQ(firstPrimitive(model).normals, std::vector<glm::vec3>(3, {0, 0, 1}));
}

TEST(GlbLoader, AppliesSparseValuesOverABaseOrOverZeros) {
  GlbWriter writer;
  // The replaced elements are listed in the order 2, 0, so values must be paired with indices by
  // their place in the lists: (5, 5, 5) goes to element 2 and (7, 7, 7) to element 0.
  const int indices = writer.addView(std::vector<std::uint16_t>{2, 0});
  const int values = writer.addView(std::vector<glm::vec3>{{5, 5, 5}, {7, 7, 7}});
  nlohmann::json sparse = {{"count", 2},
                           {"indices", {{"bufferView", indices}, {"componentType", 5123}}},
                           {"values", {{"bufferView", values}}}};
  const int based = writer.addFloats(kTriangle);
  writer.json()["accessors"][based]["sparse"] = sparse;
  // A view of -1 makes an accessor without data of its own: its elements start as zeros before the
  // sparse values are laid over them. Element 1, which is not replaced, therefore stays (0, 0, 0)
  // here but keeps (1, 0, 0) in the accessor with a base.
  const int zeros = writer.addAccessor(-1, 5126, "VEC3", 3);
  writer.json()["accessors"][zeros]["sparse"] = sparse;
  writer.addMesh({{"attributes", {{"POSITION", based}}}, {"targets", {{{"POSITION", zeros}}}}});
  const ModelData model = parsed(writer);
  const PrimitiveData& primitive = firstPrimitive(model);
  EXPECT_THAT(primitive.positions, ElementsAre(glm::vec3(7), glm::vec3(1, 0, 0), glm::vec3(5)));
  ASSERT_EQ(primitive.targets.size(), 1u);
  EXPECT_THAT(primitive.targets[0].positions,
              ElementsAre(glm::vec3(7), glm::vec3(0), glm::vec3(5)));
}

TEST(GlbLoader, TurnsStripsFansAndLoopsIntoLists) {
  struct ModeCase {
    int mode;
    int vertices;
    PrimitiveMode drawn;
    std::vector<std::uint32_t> expected;
  };
  // Vertices that do not complete a line or triangle are dropped: five in mode 1 give two lines,
  // seven in mode 4 give two triangles. The loop in mode 2 closes with 3, 0. In the strip of mode
  // 5 every second triangle swaps its first two corners, 2, 1, 3 instead of 1, 2, 3, so that all
  // face the same way. The fan in mode 6 starts each triangle at vertex 0.
  const ModeCase cases[] = {
      {0, 3, PrimitiveMode::Points, {0, 1, 2}},
      {1, 5, PrimitiveMode::Lines, {0, 1, 2, 3}},
      {2, 4, PrimitiveMode::Lines, {0, 1, 1, 2, 2, 3, 3, 0}},
      {3, 4, PrimitiveMode::Lines, {0, 1, 1, 2, 2, 3}},
      {4, 7, PrimitiveMode::Triangles, {0, 1, 2, 3, 4, 5}},
      {5, 5, PrimitiveMode::Triangles, {0, 1, 2, 2, 1, 3, 2, 3, 4}},
      {6, 5, PrimitiveMode::Triangles, {0, 1, 2, 0, 2, 3, 0, 3, 4}},
  };
  for (const ModeCase& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    GlbWriter writer;
    // All positions are zero, as only their number matters: the lists are built from vertex order,
    // and triangles without area are not left out.
    std::vector<glm::vec3> positions(static_cast<std::size_t>(c.vertices));
    writer.addMesh({{"mode", c.mode}, {"attributes", {{"POSITION", writer.addFloats(positions)}}}});
    const ModelData model = parsed(writer);
    EXPECT_EQ(firstPrimitive(model).mode, c.drawn);
    EXPECT_THAT(firstPrimitive(model).indices, ElementsAreArray(c.expected));
  }
}

TEST(GlbLoader, DecomposesNodeMatricesMirrorsIncluded) {
  // Unequal scales and a slanted axis make the order of the factors matter: scale first, then
  // rotation, then translation, as in the rebuilt matrix below.
  const glm::mat4 turned = glm::translate(glm::mat4(1), glm::vec3(1, -2, 3)) *
                           glm::rotate(glm::mat4(1), 0.7f, glm::normalize(glm::vec3(1, 2, 3))) *
                           glm::scale(glm::mat4(1), glm::vec3(2, 3, 4));
  // Flipping x turns the determinant from 2 * 3 * 4 = 24 into -24. A rotation cannot express that,
  // so the decomposed scale has to carry the negative sign.
  const glm::mat4 mirrored = turned * glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1));
  for (const glm::mat4& matrix : {turned, mirrored}) {
    GlbWriter writer;
    nlohmann::json values = nlohmann::json::array();
    // Both glm and the file store matrices by column: i / 4 is the column and i % 4 the row, so
    // values 12 to 14 are the translation.
    for (int i = 0; i < 16; ++i)
      values.push_back(matrix[i / 4][i % 4]);
    writer.addNode({{"matrix", values}});
    // Copied by value, because the parsed model is a temporary that is gone after this statement.
    const NodeData node = parsed(writer).nodes.at(0);
    // The product is compared, not the parts: a mirror can be split into rotation and negative
    // scale in several ways, all giving the same matrix.
    const glm::mat4 rebuilt = glm::translate(glm::mat4(1), node.translation) *
                              glm::mat4_cast(node.rotation) * glm::scale(glm::mat4(1), node.scale);
    habitaro::testing::expectNear(rebuilt, matrix);
  }
}

TEST(GlbLoader, KeepsEveryMaterialSlotSamplerAndExtension) {
  GlbWriter writer;
  auto& json = writer.json();
  json["extensionsUsed"] = {"KHR_texture_transform", "KHR_materials_emissive_strength",
                            "KHR_materials_unlit", "EXT_texture_webp"};
  // The images have no mimeType member, so the type checked below has to come from the URI.
  json["images"] = {{{"uri", "data:image/png;base64,iVBORw0KGgo="}},
                    {{"uri", "data:image/webp;base64,UklGRg=="}}};
  // wrapT is left out on purpose: the loader must fill in the format's default, 10497 (repeat).
  json["samplers"] = {{{"magFilter", 9728}, {"minFilter", 9987}, {"wrapS", 33071}}};
  // The second texture names image 0 as its plain source and image 1 through the extension, so the
  // index that arrives shows which one was taken.
  json["textures"] = {{{"source", 0}, {"sampler", 0}},
                      {{"source", 0}, {"extensions", {{"EXT_texture_webp", {{"source", 1}}}}}}};
  json["materials"] = {
      {{"pbrMetallicRoughness",
        {{"baseColorTexture",
          {{"index", 1},
           {"texCoord", 1},
           {"extensions",
            {{"KHR_texture_transform",
              {{"offset", {0.5, 0.25}}, {"rotation", 1.5}, {"scale", {2, 3}}, {"texCoord", 0}}}}}}},
         {"metallicRoughnessTexture", {{"index", 0}}}}},
       {"normalTexture", {{"index", 0}, {"scale", 0.5}}},
       {"occlusionTexture", {{"index", 0}, {"strength", 0.25}}},
       {"emissiveTexture", {{"index", 1}}},
       {"emissiveFactor", {1, 0.5, 0}},
       {"extensions", {{"KHR_materials_emissive_strength", {{"emissiveStrength", 4}}}}},
       {"alphaMode", "MASK"},
       {"alphaCutoff", 0.3},
       {"doubleSided", true}},
      {{"alphaMode", "BLEND"},
       {"extensions", {{"KHR_materials_unlit", nlohmann::json::object()}}}}};
  const ModelData model = parsed(writer);
  ASSERT_EQ(model.materials.size(), 2u);
  const MaterialData& mask = model.materials[0];
  EXPECT_EQ(mask.baseColorTexture.texture, 1);
  // Both sets are kept as written: 1 from the texture reference and 0 from its transform. The
  // loader does not settle which one applies, so whoever uses the data must.
  EXPECT_EQ(mask.baseColorTexture.texCoord, 1);
  ASSERT_TRUE(mask.baseColorTexture.transform.has_value());
  EXPECT_EQ(mask.baseColorTexture.transform->offset, glm::vec2(0.5, 0.25));
  EXPECT_EQ(mask.baseColorTexture.transform->rotation, 1.5f);
  EXPECT_EQ(mask.baseColorTexture.transform->scale, glm::vec2(2, 3));
  EXPECT_EQ(mask.baseColorTexture.transform->texCoord, 0);
  EXPECT_EQ(mask.metallicRoughnessTexture.texture, 0);
  EXPECT_EQ(mask.normalTexture.scale, 0.5f);
  // Occlusion has a `strength` in the file rather than a `scale`; it arrives in the same field
  // that holds the normal texture's scale.
  EXPECT_EQ(mask.occlusionTexture.scale, 0.25f);
  EXPECT_EQ(mask.emissiveTexture.texture, 1);
  // The strength is already multiplied in: (1, 0.5, 0) * 4 = (4, 2, 0). Components can therefore
  // exceed 1, and applying the strength again later would count it twice.
  EXPECT_EQ(mask.emissiveFactor, glm::vec3(4, 2, 0));
  EXPECT_EQ(mask.alphaMode, AlphaMode::Mask);
  EXPECT_FLOAT_EQ(mask.alphaCutoff, 0.3f);
  EXPECT_TRUE(mask.doubleSided);
  EXPECT_FALSE(mask.unlit);
  EXPECT_EQ(model.materials[1].alphaMode, AlphaMode::Blend);
  EXPECT_TRUE(model.materials[1].unlit);
  ASSERT_EQ(model.textures.size(), 2u);
  EXPECT_EQ(model.textures[0].sampler, 0);
  EXPECT_EQ(model.textures[1].image, 1);  // the WebP source wins
  EXPECT_EQ(model.samplers[0].magFilter, 9728);
  EXPECT_EQ(model.samplers[0].wrapS, 33071);
  EXPECT_EQ(model.samplers[0].wrapT, 10497);
  EXPECT_EQ(model.images[1].mimeType, "image/webp");
  EXPECT_EQ(model.extensionsUsed.size(), 4u);
}

// Transmission, volume, index of refraction, clearcoat, sheen and specular: every factor and
// texture as the file gives them, and their defaults where a material names an extension but
// leaves its members out or names none. A file may require them.
TEST(GlbLoader, ReadsTheMaterialExtensionsAndTheirDefaults) {
  GlbWriter writer;
  auto& json = writer.json();
  json["extensionsRequired"] = {"KHR_materials_ior",    "KHR_materials_transmission",
                                "KHR_materials_volume", "KHR_materials_clearcoat",
                                "KHR_materials_sheen",  "KHR_materials_specular"};
  json["images"] = {{{"uri", "data:image/png;base64,iVBORw0KGgo="}}};
  json["textures"] = {{{"source", 0}}, {{"source", 0}}};
  // The references alternate between textures 0 and 1, so in clearcoat, sheen and specular a
  // mix-up of the main texture with the roughness or colour texture shows in the checks.
  const auto ref = [](int index) { return nlohmann::json{{"index", index}}; };
  json["materials"] = {{{"extensions",
                         {{"KHR_materials_ior", {{"ior", 1.33}}},
                          {"KHR_materials_transmission",
                           {{"transmissionFactor", 0.9}, {"transmissionTexture", ref(0)}}},
                          {"KHR_materials_volume",
                           {{"thicknessFactor", 0.2},
                            {"thicknessTexture", ref(1)},
                            {"attenuationDistance", 0.5},
                            {"attenuationColor", {0.1, 0.5, 0.9}}}},
                          {"KHR_materials_clearcoat",
                           {{"clearcoatFactor", 0.7},
                            {"clearcoatTexture", ref(0)},
                            {"clearcoatRoughnessFactor", 0.1},
                            {"clearcoatRoughnessTexture", ref(1)},
                            {"clearcoatNormalTexture", {{"index", 1}, {"scale", 0.4}}}}},
                          {"KHR_materials_sheen",
                           {{"sheenColorFactor", {0.3, 0.2, 0.1}},
                            {"sheenColorTexture", ref(0)},
                            {"sheenRoughnessFactor", 0.6},
                            {"sheenRoughnessTexture", ref(1)}}},
                          {"KHR_materials_specular",
                           {{"specularFactor", 0.25},
                            {"specularTexture", ref(1)},
                            {"specularColorFactor", {1, 0.5, 0.25}},
                            {"specularColorTexture", ref(0)}}}}}},
                       {{"extensions",
                         {{"KHR_materials_transmission", nlohmann::json::object()},
                          {"KHR_materials_volume", nlohmann::json::object()},
                          {"KHR_materials_specular", nlohmann::json::object()}}}},
                       nlohmann::json::object()};
  const ModelData model = parsed(writer);
  ASSERT_EQ(model.materials.size(), 3u);

  const MaterialData& full = model.materials[0];
  EXPECT_FLOAT_EQ(full.ior, 1.33f);
  // The extensions are optional members, so they must be asserted before the checks below
  // dereference them.
  ASSERT_TRUE(full.transmission && full.volume && full.clearcoat && full.sheen && full.specular);
  EXPECT_FLOAT_EQ(full.transmission->factor, 0.9f);
  EXPECT_EQ(full.transmission->texture.texture, 0);
  EXPECT_FLOAT_EQ(full.volume->thicknessFactor, 0.2f);
  EXPECT_EQ(full.volume->thicknessTexture.texture, 1);
  EXPECT_FLOAT_EQ(full.volume->attenuationDistance, 0.5f);
  EXPECT_EQ(full.volume->attenuationColor, glm::vec3(0.1f, 0.5f, 0.9f));
  EXPECT_FLOAT_EQ(full.clearcoat->factor, 0.7f);
  EXPECT_EQ(full.clearcoat->texture.texture, 0);
  EXPECT_FLOAT_EQ(full.clearcoat->roughnessFactor, 0.1f);
  EXPECT_EQ(full.clearcoat->roughnessTexture.texture, 1);
  EXPECT_EQ(full.clearcoat->normalTexture.texture, 1);
  EXPECT_FLOAT_EQ(full.clearcoat->normalTexture.scale, 0.4f);
  EXPECT_EQ(full.sheen->colorFactor, glm::vec3(0.3f, 0.2f, 0.1f));
  EXPECT_EQ(full.sheen->colorTexture.texture, 0);
  EXPECT_FLOAT_EQ(full.sheen->roughnessFactor, 0.6f);
  EXPECT_EQ(full.sheen->roughnessTexture.texture, 1);
  EXPECT_FLOAT_EQ(full.specular->factor, 0.25f);
  EXPECT_EQ(full.specular->texture.texture, 1);
  EXPECT_EQ(full.specular->colorFactor, glm::vec3(1.0f, 0.5f, 0.25f));
  EXPECT_EQ(full.specular->colorTexture.texture, 0);

  const MaterialData& empty = model.materials[1];
  // This material does not name the ior extension: 1.5 is what a material has without it.
  EXPECT_FLOAT_EQ(empty.ior, 1.5f);
  // An extension given as an empty object still counts as present and is filled with defaults; one
  // that is not named stays absent, as clearcoat and sheen do here.
  ASSERT_TRUE(empty.transmission && empty.volume && empty.specular);
  EXPECT_EQ(empty.transmission->factor, 0.0f);
  EXPECT_EQ(empty.transmission->texture.texture, -1);
  EXPECT_EQ(empty.volume->thicknessFactor, 0.0f);
  // An infinite distance means that light is not absorbed on its way through the volume, so code
  // that divides by it or uploads it must expect infinity.
  EXPECT_TRUE(std::isinf(empty.volume->attenuationDistance));
  EXPECT_EQ(empty.volume->attenuationColor, glm::vec3(1.0f));
  EXPECT_EQ(empty.specular->factor, 1.0f);
  EXPECT_EQ(empty.specular->colorFactor, glm::vec3(1.0f));
  EXPECT_FALSE(empty.clearcoat || empty.sheen);

  const MaterialData& plain = model.materials[2];
  EXPECT_FALSE(plain.transmission || plain.volume || plain.clearcoat || plain.sheen ||
               plain.specular);
}

TEST(GlbLoader, KeepsSkinsJointsAndMorphTargets) {
  GlbWriter writer;
  const std::vector<glm::mat4> inverseBinds{glm::mat4(1), glm::translate(glm::mat4(1), {0, -1, 0})};
  const int binds = writer.addAccessor(writer.addView(inverseBinds), 5126, "MAT4", 2);
  // Four joint numbers for each of three vertices; vertex 1 owns bytes 4 to 7, which are 1, 0, 0,
  // 0. They are stored as bytes and arrive widened to 16 bits.
  const std::vector<std::uint8_t> joints{0, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0};
  writer.addMesh({{"attributes",
                   {{"POSITION", writer.addFloats(kTriangle)},
                    {"JOINTS_0", writer.addAccessor(writer.addView(joints), 5121, "VEC4", 3)},
                    {"WEIGHTS_0", writer.addFloats(std::vector<glm::vec4>(3, {0.5, 0.5, 0, 0}))}}},
                  {"targets",
                   {{{"POSITION", writer.addFloats(std::vector<glm::vec3>(3, {0, 0, 1}))},
                     {"NORMAL", writer.addFloats(std::vector<glm::vec3>(3, {0, 1, 0}))}}}}});
  writer.json()["meshes"][0]["weights"] = {0.25};
  writer.json()["nodes"][0]["skin"] = 0;
  // Node numbers follow the order of these calls: the mesh's node is 0, Hip 1 and Knee 2. The
  // child list and the skin's joints rely on that, so a node added earlier would shift them.
  writer.addNode({{"name", "Hip"}, {"children", {2}}});
  writer.json()["nodes"].push_back({{"name", "Knee"}});
  writer.json()["skins"] = {{{"joints", {1, 2}}, {"skeleton", 1}, {"inverseBindMatrices", binds}}};
  const ModelData model = parsed(writer);
  ASSERT_EQ(model.skins.size(), 1u);
  EXPECT_THAT(model.skins[0].joints, ElementsAre(1, 2));
  EXPECT_EQ(model.skins[0].skeleton, 1);
  // The second matrix is checked because it is not the identity, which could also be a filled-in
  // default.
  habitaro::testing::expectNear(model.skins[0].inverseBindMatrices[1], inverseBinds[1]);
  const PrimitiveData& primitive = firstPrimitive(model);
  // These numbers count within the skin's joint list, not among the nodes: joint 1 here is node 2.
  EXPECT_EQ(primitive.joints0[1], glm::u16vec4(1, 0, 0, 0));
  EXPECT_EQ(primitive.weights0[2], glm::vec4(0.5, 0.5, 0, 0));
  ASSERT_EQ(primitive.targets.size(), 1u);
  EXPECT_EQ(primitive.targets[0].positions[0], glm::vec3(0, 0, 1));
  EXPECT_EQ(primitive.targets[0].normals[2], glm::vec3(0, 1, 0));
  // An attribute that the target leaves out stays empty instead of being filled with zeros.
  EXPECT_TRUE(primitive.targets[0].tangents.empty());
  EXPECT_THAT(model.meshes[0].weights, ElementsAre(0.25f));
}

TEST(GlbLoader, ReadsABufferFromABase64DataUri) {
  GlbWriter writer;
  writer.addMesh({{"attributes", {{"POSITION", writer.addFloats(kTriangle)}}}});
  // The BIN chunk as a data: URI instead.
  const std::vector<std::uint8_t> bin = writer.bin();
  static const char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string base64;
  // Three bytes become four characters of six bits each. Bytes missing from the last group count
  // as zero and their characters become '=': one leftover byte gives two characters and "==", two
  // give three and "=".
  for (std::size_t i = 0; i < bin.size(); i += 3) {
    const std::uint32_t n = (std::uint32_t{bin[i]} << 16) |
                            (i + 1 < bin.size() ? std::uint32_t{bin[i + 1]} << 8 : 0) |
                            (i + 2 < bin.size() ? bin[i + 2] : 0);
    base64 += kAlphabet[(n >> 18) & 63];
    base64 += kAlphabet[(n >> 12) & 63];
    base64 += i + 1 < bin.size() ? kAlphabet[(n >> 6) & 63] : '=';
    base64 += i + 2 < bin.size() ? kAlphabet[n & 63] : '=';
  }
  nlohmann::json json = writer.json();
  json["buffers"] = {
      {{"byteLength", bin.size()}, {"uri", "data:application/octet-stream;base64," + base64}}};
  // The BIN chunk's data is passed empty, so the positions can come only from the URI.
  const Result<ModelData> model = parseGlb(habitaro::testing::glbOf(json.dump(), {}));
  ASSERT_TRUE(model.ok()) << model.error();
  EXPECT_EQ(model->meshes[0].primitives[0].positions, kTriangle);
}

TEST(GlbLoader, AcceptsAJsonChunkPaddedWithZeroBytes) {
  GlbWriter writer;
  writer.addMesh({{"attributes", {{"POSITION", writer.addFloats(kTriangle)}}}});
  nlohmann::json document = writer.json();
  // No uri here, so the buffer refers to the BIN chunk handed to glbOf below.
  document["buffers"] = {{{"byteLength", writer.bin().size()}}};
  std::string text = document.dump();
  // Adds one to four zeros and ends on a multiple of four: 10 characters get 2, and 12 get 4
  // rather than none. There is thus at least one zero byte after the JSON whatever its length.
  text.append(4 - text.size() % 4, '\0');
  const Result<ModelData> model = parseGlb(habitaro::testing::glbOf(text, writer.bin()));
  ASSERT_TRUE(model.ok()) << model.error();
  EXPECT_EQ(model->meshes[0].primitives[0].positions, kTriangle);
}

}  // namespace
}  // namespace habitaro::gltf
