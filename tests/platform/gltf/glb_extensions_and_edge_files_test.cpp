// Valid files that loaders often refuse, and the extensions beyond the core format: what the
// loader reads of each, what it accepts without drawing, and what it refuses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/gltf/extension_policy.h"
#include "platform/gltf/glb_loader.h"
#include "platform/gltf/model_resources.h"
#include "support/glb_writer.h"

namespace habitaro::gltf {
namespace {

using habitaro::testing::GlbWriter;
using nlohmann::json;
using ::testing::ElementsAre;

// Also the expected result: the edge-file test compares the loaded positions with it to show that
// the drawable primitive came through unharmed.
const std::vector<glm::vec3> kTriangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};

// One drawable triangle, material 0, in mesh 0 on node 0.
GlbWriter triangle() {
  GlbWriter writer;
  writer.json()["materials"] = {json::object()};
  // The positions become accessor 0 and the indices accessor 1, and the primitive becomes number 0
  // of mesh 0. The edits below append after these, so their first own mesh or node has number 1.
  writer.addMesh({{"attributes", {{"POSITION", writer.addFloats(kTriangle)}}},
                  {"indices", writer.addIndices({0, 1, 2})},
                  {"material", 0}});
  return writer;
}

// The mesh's primitives that have something to draw.
std::size_t drawnPrimitives(const ModelData& model) {
  // A primitive the loader kept without geometry has no indices, so counting those that have some
  // separates kept from drawable.
  std::size_t drawn = 0;
  for (const MeshData& mesh : model.meshes)
    for (const PrimitiveData& primitive : mesh.primitives)
      drawn += primitive.indices.empty() ? 0 : 1;
  return drawn;
}

struct ValidCase {
  const char* name;
  // Changes the triangle in place before it is written out; the result must still load.
  std::function<void(GlbWriter&)> edit;
  std::size_t drawn;  // primitives with something to draw
};

// A primitive appended to mesh 0 without positions, with `attributes` and `extra` members.
void addPrimitiveWithoutPositions(GlbWriter& w, json attributes, json extra = json::object()) {
  json primitive = {{"attributes", std::move(attributes)}, {"material", 0}};
  // Members of extra are merged in and replace those of the same name, so a case could also
  // override the material.
  primitive.update(extra);
  // Goes behind the triangle as primitive 1, so primitive 0 stays the one whose positions the test
  // compares.
  w.json()["meshes"][0]["primitives"].push_back(primitive);
}

const ValidCase kValidCases[] = {
    {"a primitive without POSITION beside a drawable one",
     [](GlbWriter& w) {
       // The three normals are well formed, so the absence of POSITION is the one unusual thing
       // about this primitive.
       addPrimitiveWithoutPositions(
           w, {{"NORMAL", w.addFloats(std::vector<glm::vec3>(3, {0, 0, 1}))}});
     },
     1},
    {"a primitive without POSITION whose other attributes are broken",
     [](GlbWriter& w) {
       // A NORMAL of the wrong type and indices past the end: neither is read.
       addPrimitiveWithoutPositions(w, {{"NORMAL", w.addFloats(std::vector<glm::vec2>(5))}},
                                    {{"indices", w.addIndices({0, 9, 99})}});
     },
     1},
    {"a Draco primitive without POSITION (its payload is not decoded)",
     [](GlbWriter& w) {
       // The four bytes are no Draco stream. If the loader tried to decode them the file would be
       // refused, so loading proves that the primitive is passed over first.
       addPrimitiveWithoutPositions(
           w, json::object(),
           {{"extensions",
             {{"KHR_draco_mesh_compression",
               {{"bufferView", w.addView(std::vector<std::uint8_t>{'n', 'o', 'p', 'e'})},
                {"attributes", {{"NORMAL", 0}}}}}}}});
     },
     1},
    {"a mesh whose only primitive has no POSITION",
     [](GlbWriter& w) {
       // The mesh is also put on node 1 and that node into the scene, so the empty mesh is
       // reachable and not merely listed.
       w.json()["meshes"].push_back({{"primitives", {{{"attributes", json::object()}}}}});
       w.json()["nodes"].push_back({{"mesh", 1}});
       w.json()["scenes"][0]["nodes"].push_back(1);
     },
     1},
    {"an unused buffer without data (a placeholder)",
     [](GlbWriter& w) {
       // The view covers the whole 1024-byte buffer, but no accessor uses it. The same kind of
       // buffer is refused once an accessor reads from it, so data is demanded on use and not on
       // declaration.
       w.json()["buffers"] = {json::object(), {{"byteLength", 1024}}};
       w.json()["bufferViews"].push_back({{"buffer", 1}, {"byteLength", 1024}});
     },
     1},
    {"an unused accessor of an unknown type",
     [](GlbWriter& w) {
       // One accessor has an unknown type and the other an unknown component type. No primitive
       // refers to either, so neither may stop the file.
       w.json()["accessors"].push_back({{"componentType", 5126}, {"type", "VEC5"}, {"count", 1}});
       w.json()["accessors"].push_back({{"componentType", 1}, {"type", "VEC3"}, {"count", 1}});
     },
     1},
    {"an unused buffer with a URL-encoded data URI",
     [](GlbWriter& w) {
       // The text decodes to the three bytes a, space and b, which agrees with the byteLength of
       // 3.
       w.json()["buffers"] = {json::object(), {{"byteLength", 3}, {"uri", "data:,a%20b"}}};
     },
     1},
};

TEST(GlbValidEdgeFiles, LoadAndDrawWhatCanBeDrawn) {
  for (const ValidCase& c : kValidCases) {
    SCOPED_TRACE(c.name);
    GlbWriter writer = triangle();
    c.edit(writer);
    const Result<ModelData> model = loadGlb(writer.glb());
    ASSERT_TRUE(model.ok()) << model.error();
    EXPECT_EQ(drawnPrimitives(model.value()), c.drawn);
    EXPECT_EQ(model->meshes[0].primitives[0].positions, kTriangle);
    // The empty primitive keeps its slot: the mesh's sub-meshes and materials stay aligned.
    ModelData data = std::move(model).value();
    ModelResources resources;
    makeMeshes(data, resources);
    makeMaterials(data, resources);
    // Slot i of the materials belongs to sub-mesh i. Dropping an empty primitive from one list
    // would shift the materials of those after it, so both lengths are compared with the
    // primitives, including for a mesh that draws nothing.
    for (std::size_t mesh = 0; mesh < data.meshes.size(); ++mesh) {
      EXPECT_EQ(resources.meshes[mesh]->subMeshes.size(), data.meshes[mesh].primitives.size());
      EXPECT_EQ(resources.meshMaterials[mesh].size(), data.meshes[mesh].primitives.size());
    }
  }
}

TEST(GlbValidEdgeFiles, AURLEncodedDataURIIsReadByteForByte) {
  GlbWriter writer = triangle();
  // The indices 0, 1, 2 as three unsigned bytes, each written as an escape.
  writer.json()["buffers"] = {json::object(), {{"byteLength", 3}, {"uri", "data:,%00%01%02"}}};
  // The view and the accessor go to the end of their arrays, so the index accessor is found by
  // size minus one and the triangle's own entries keep their numbers.
  writer.json()["bufferViews"].push_back({{"buffer", 1}, {"byteLength", 3}});
  writer.json()["accessors"].push_back(
      {{"bufferView", static_cast<int>(writer.json()["bufferViews"].size()) - 1},
       {"componentType", 5121},
       {"type", "SCALAR"},
       {"count", 3}});
  // Replaces the triangle's 32-bit indices with the new byte-sized ones. The first of them is a
  // zero byte, which also shows that the data isn't cut short as if it were a C string.
  writer.json()["meshes"][0]["primitives"][0]["indices"] =
      static_cast<int>(writer.json()["accessors"].size()) - 1;
  const Result<ModelData> model = parseGlb(writer.glb());
  ASSERT_TRUE(model.ok()) << model.error();
  EXPECT_THAT(model->meshes[0].primitives[0].indices, ElementsAre(0, 1, 2));
}

TEST(GlbExtensions, RequiredOnesTheModelCanBeDrawnWithoutAreAcceptedUnknownOnesRefused) {
  const struct {
    const char* extension;
    bool loads;
  } cases[] = {
      {"KHR_lights_punctual", true},
      {"KHR_materials_clearcoat", true},
      {"EXT_mesh_gpu_instancing", true},
      {"KHR_materials_variants", true},
      {"KHR_texture_transform", true},
      {"KHR_materials_pbrSpecularGlossiness", false},
      {"EXT_made_up", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extension);
    GlbWriter writer = triangle();
    // The extension is named but none of its data is present, so a row tests the decision about
    // the name and not the reading of the extension.
    writer.json()["extensionsUsed"] = {c.extension};
    writer.json()["extensionsRequired"] = {c.extension};
    const Result<ModelData> model = parseGlb(writer.glb());
    EXPECT_EQ(model.ok(), c.loads);
    if (!c.loads) {
      // Compared in full, unlike the substring checks elsewhere, so a change to this wording has
      // to be made here too. It runs just for the rows that are refused, where an error is
      // expected.
      EXPECT_EQ(model.error(),
                std::string("required extension ") + c.extension + " is not supported");
    }
  }
}

TEST(GlbExtensions, TheModelIsDrawnWithoutWhatTheTableDoesNotDraw) {
  // Lights are passed twice and come back once, and the two extensions that are drawn are left
  // out. The expected order is both the order of input and the alphabetical one, so this doesn't
  // settle which of them the function follows.
  EXPECT_THAT(extensionsDrawnWithout({"KHR_draco_mesh_compression", "KHR_lights_punctual",
                                      "KHR_materials_anisotropy", "EXT_mesh_gpu_instancing",
                                      "KHR_lights_punctual"}),
              ElementsAre("KHR_lights_punctual", "KHR_materials_anisotropy"));
  EXPECT_EQ(drawnWithoutLine("model.glb", "KHR_materials_anisotropy"),
            "model.glb is drawn without KHR_materials_anisotropy");
  // The first word of a verdict gives the outcome and is what counts here; the text after it may
  // change.
  EXPECT_THAT(extensionVerdict("EXT_mesh_gpu_instancing"), ::testing::StartsWith("drawn"));
  EXPECT_THAT(extensionVerdict("KHR_materials_sheen"), ::testing::StartsWith("drawn"));
  EXPECT_THAT(extensionVerdict("KHR_lights_punctual"), ::testing::StartsWith("dropped"));
  EXPECT_THAT(extensionVerdict("KHR_materials_anisotropy"), ::testing::StartsWith("dropped"));
}

TEST(GlbExtensions, LightsAreReadAndListedWithTheirNodes) {
  GlbWriter writer = triangle();
  // The second light has just a type, so the file also shows that name, colour and intensity may
  // be left out.
  writer.json()["extensions"]["KHR_lights_punctual"]["lights"] = {
      {{"name", "Lamp"}, {"type", "point"}, {"color", {1, 0.5, 0}}, {"intensity", 5}},
      {{"type", "directional"}}};
  // Becomes node 1 and points at light 1. It isn't added to the scene, yet its light is read, and
  // lights[1] and nodes[1].light are checked below.
  writer.json()["nodes"].push_back({{"extensions", {{"KHR_lights_punctual", {{"light", 1}}}}}});
  const Result<ModelData> model = parseGlb(writer.glb());
  ASSERT_TRUE(model.ok()) << model.error();
  ASSERT_EQ(model->lights.size(), 2u);
  EXPECT_EQ(model->lights[0].name, "Lamp");
  EXPECT_EQ(model->lights[0].color, glm::vec3(1, 0.5, 0));
  EXPECT_EQ(model->lights[0].intensity, 5.0f);
  EXPECT_EQ(model->lights[1].type, "directional");
  EXPECT_EQ(model->nodes[1].light, 1);

  // With two lights the valid numbers are 0 and 1, so 2 is the first one past the end, and the
  // message must name the node that holds it.
  writer.json()["nodes"][1]["extensions"]["KHR_lights_punctual"]["light"] = 2;
  EXPECT_THAT(parseGlb(writer.glb()).error(), ::testing::HasSubstr("node 1"));
}

TEST(GlbExtensions, InstancesComposeTranslationRotationAndScaleAndMissingOnesDefault) {
  GlbWriter writer = triangle();
  // Rotation as normalised shorts, which the extension allows: a quarter turn about y.
  const std::vector<std::int16_t> rotations{0, 0, 0, 32767, 0, 23170, 0, 23170};
  // Each rotation is four shorts, x, y, z, w, divided by 32767. The first gives w = 1, no turn;
  // the second gives y = w = 23170 / 32767, about 0.7071, the sine and cosine of 45 degrees and so
  // a turn of 90. SCALE is left out and has to default to 1.
  writer.json()["nodes"][0]["extensions"]["EXT_mesh_gpu_instancing"]["attributes"] = {
      {"TRANSLATION", writer.addFloats(std::vector<glm::vec3>{{0, 0, 0}, {5, 0, 0}})},
      {"ROTATION", writer.addAccessor(writer.addView(rotations), 5122, "VEC4", 2, 0, true)}};
  const Result<ModelData> model = parseGlb(writer.glb());
  ASSERT_TRUE(model.ok()) << model.error();
  const std::vector<glm::mat4>& instances = model->nodes[0].instances;
  ASSERT_EQ(instances.size(), 2u);
  // Exact equality works since 32767 / 32767 is exactly 1 and the translation is zero.
  EXPECT_EQ(instances[0], glm::mat4(1.0f));
  // The second instance turns x onto -z, then moves by 5 along x.
  const glm::vec3 moved = glm::vec3(instances[1] * glm::vec4(1, 0, 0, 1));
  // The point (1, 0, 0) turns to (0, 0, -1) and moves to (5, 0, -1). The tolerance absorbs the
  // rounding of 0.7071 to a short.
  EXPECT_NEAR(moved.x, 5.0f, 1e-3f);
  EXPECT_NEAR(moved.z, -1.0f, 1e-3f);
}

TEST(GlbExtensions, InstancesCountAgainstTheirLimit) {
  GlbWriter writer = triangle();
  writer.json()["nodes"][0]["extensions"]["EXT_mesh_gpu_instancing"]["attributes"] = {
      {"SCALE", writer.addFloats(std::vector<glm::vec3>(3, glm::vec3(1.0f)))}};
  // The limit is inclusive: three instances pass with a limit of 3 and fail with 2. SCALE alone is
  // enough to set their number.
  EXPECT_TRUE(parseGlb(writer.glb(), LoadLimits{.maxInstances = 3}).ok());
  EXPECT_THAT(parseGlb(writer.glb(), LoadLimits{.maxInstances = 2}).error(),
              ::testing::HasSubstr("the model has more than 2 instances"));
}

TEST(GlbExtensions, VariantsMapEachPrimitiveToItsMaterialPerVariant) {
  GlbWriter writer = triangle();
  auto& document = writer.json();
  // Material and variant numbers differ on purpose of the check: variant 0, Linen, uses material
  // 1, so mixing up the two would give the wrong name below.
  document["materials"] = {{{"name", "Grey"}}, {{"name", "Linen"}}, {{"name", "Velvet"}}};
  document["extensions"]["KHR_materials_variants"]["variants"] = {
      {{"name", "Linen"}}, {{"name", "Velvet"}}, {{"name", "Plain"}}};
  // Variant 0 maps to material 1 and variant 1 to material 2. Variant 2, Plain, has no mapping, so
  // it has to fall back on the primitive's own material 0.
  document["meshes"][0]["primitives"][0]["extensions"]["KHR_materials_variants"]["mappings"] = {
      {{"material", 1}, {"variants", {0}}}, {{"material", 2}, {"variants", {1}}}};
  // A second, unmapped primitive keeps its own material in every variant.
  document["meshes"][0]["primitives"].push_back(document["meshes"][0]["primitives"][0]);
  // Without the copied mappings, this primitive has just its own material 0, Grey, for each of the
  // variants.
  document["meshes"][0]["primitives"][1].erase("extensions");
  Result<ModelData> model = loadGlb(writer.glb());
  ASSERT_TRUE(model.ok()) << model.error();
  EXPECT_THAT(model->variants, ElementsAre("Linen", "Velvet", "Plain"));

  ModelData data = std::move(model).value();
  ModelResources resources;
  makeMeshes(data, resources);
  makeMaterials(data, resources);
  ASSERT_EQ(resources.meshVariantMaterials.size(), 1u);
  // Indexed by mesh, then variant, then primitive, so variants[0] is the list of material slots
  // for Linen.
  const auto& variants = resources.meshVariantMaterials[0];
  ASSERT_EQ(variants.size(), 3u);
  const auto names = [](const std::vector<std::shared_ptr<Material>>& slots) {
    std::vector<std::string> out;
    // Each slot is dereferenced, so an unmapped primitive or variant needs a real material here
    // and not a null pointer.
    for (const auto& slot : slots)
      out.push_back(slot->name);
    return out;
  };
  EXPECT_THAT(names(variants[0]), ElementsAre("Linen", "Grey"));
  EXPECT_THAT(names(variants[1]), ElementsAre("Velvet", "Grey"));
  EXPECT_THAT(names(variants[2]), ElementsAre("Grey", "Grey"));
  // The variants' materials are the import's own: a switch makes nothing new.
  EXPECT_EQ(variants[0][0], resources.materials[1]);
}

}  // namespace
}  // namespace habitaro::gltf
