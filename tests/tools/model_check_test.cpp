// What the model tool's check says of files made in memory: the objects and draw calls the app
// builds from them (the app's own import builds each file alongside), or the reason the app
// places nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/bundle/asset_bundle.h"
#include "platform/gltf/gltf_import.h"
#include "platform/scene.h"
#include "platform/world/mesh_renderer.h"
#include "support/glb_writer.h"
#include "support/hostile_glb.h"
#include "tools/model_tool/model_check.h"

namespace habitaro {
namespace {

using nlohmann::json;
using ::testing::HasSubstr;

// A GLB of one mesh with `primitives` triangles (one primitive each) and the nodes and scenes
// given; `scenes` null leaves the file without any.
std::vector<std::uint8_t> modelWith(const json& nodes, const json& scenes, int primitives = 1) {
  GlbWriter writer;
  const int positions = writer.addFloats(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  json mesh = {{"primitives", json::array()}};
  // Every primitive names the same POSITION accessor but gets indices of its own, one triangle
  // each, so a mesh shown by n nodes adds n times `primitives` to both the draw calls and the
  // triangles.
  for (int i = 0; i < primitives; ++i) {
    mesh["primitives"].push_back(
        {{"attributes", {{"POSITION", positions}}}, {"indices", writer.addIndices({0, 1, 2})}});
  }
  writer.json()["meshes"] = json::array({mesh});
  writer.json()["nodes"] = nodes;
  // Both keys go, as a `scene` index without a `scenes` array would point at nothing. When scenes
  // are given, `scene` stays as the writer set it.
  if (scenes.is_null()) {
    writer.json().erase("scenes");
    writer.json().erase("scene");
  } else {
    writer.json()["scenes"] = scenes;
  }
  return writer.glb();
}

json sceneOf(const json& roots) {
  return json::array({{{"nodes", roots}}});
}

struct Built {
  std::uint64_t objects = 0;
  std::uint64_t drawCalls = 0;  // sub-meshes of the renderers
};

// Walks the tree depth first and adds to `built` without clearing it, so the caller starts from a
// zeroed one. `object` itself is not counted, which keeps the test's own container out of the
// total.
void countBelow(const GameObject& object, Built& built) {
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    const GameObject& child = object.child(i);
    ++built.objects;
    if (const auto* renderer = child.getComponent<MeshRenderer>(); renderer && renderer->mesh)
      built.drawCalls += renderer->mesh->subMeshes.size();
    countBelow(child, built);
  }
}

// The file loaded and built by the app's own import, below an inactive holder as the app builds
// its templates.
Built buildAsTheAppDoes(const std::vector<std::uint8_t>& glb) {
  Scene scene;
  GameObject& holder = scene.createObject("holder");
  Component& runner = holder.addComponent<Component>();
  auto runToEnd = [&](Routine routine) {
    RoutineHandle handle = runner.startRoutine(std::move(routine));
    // Gives up after 20000 frames, at least 4 seconds with the sleeps, so a routine that never
    // finishes fails the test instead of hanging it. The sleep leaves time for work on other
    // threads between frames.
    for (int frames = 0; handle.running() && frames < 20000; ++frames) {
      scene.runFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_FALSE(handle.running()) << "the routine did not end";
  };
  auto import = std::make_shared<GltfImport>(scene);
  // The load has to run to its end before the state is read and the scene is instantiated from the
  // same import object.
  runToEnd(import->load(glb));
  // A non-fatal check, since gtest's ASSERT macros return without a value and cannot be used in a
  // function that returns one.
  EXPECT_EQ(import->state(), GltfImport::State::Loaded) << import->error();
  GameObject& model = scene.createObject("model", &holder);
  model.setActive(false);
  runToEnd(import->instantiateMainScene(model));
  Built built;
  countBelow(model, built);
  return built;
}

// Each file is measured twice, by the tool's check and by a real import, and both must match the
// row. Triangles are compared with the row only, as Built does not hold them.
TEST(ModelCheck, CountsEachObjectTheAppBuildsOnce) {
  const json shown = {{"mesh", 0}};
  const json parentOfOne = {{"mesh", 0}, {"children", {1}}};
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::uint64_t nodes, drawCalls, triangles;
  };
  // A node counts once however often it is listed: 100000 mentions of node 0 give one object, and
  // a child that is also a root gives two objects with its parent, in either order. Two nodes
  // showing a mesh of two primitives give 2 x 2 = 4 draw calls. A file without scenes is accepted
  // and counts zero throughout, though it has a node with a mesh.
  const std::vector<Case> cases = {
      {"one node", modelWith(json::array({shown}), sceneOf({0})), 1, 1, 1},
      {"one node listed 100000 times",
       modelWith(json::array({shown}), sceneOf(std::vector<int>(100'000, 0))), 1, 1, 1},
      {"a child listed as a root too",
       modelWith(json::array({parentOfOne, shown}), sceneOf({0, 1})), 2, 2, 2},
      {"a child listed as a root before its parent",
       modelWith(json::array({parentOfOne, shown}), sceneOf({1, 0})), 2, 2, 2},
      {"two nodes showing one mesh of two primitives",
       modelWith(json::array({shown, shown}), sceneOf({0, 1}), 2), 2, 4, 4},
      {"a node outside the scene", modelWith(json::array({shown, shown}), sceneOf({1})), 1, 1, 1},
      {"the scene the file names",
       modelWith(json::array({shown, shown}), json::array({{{"nodes", {0}}}, {{"nodes", {0, 1}}}})),
       1, 1, 1},
      {"no scenes", modelWith(json::array({shown}), nullptr), 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<model_tool::ModelReport> report = model_tool::checkModelBytes(c.file);
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->nodes, c.nodes);
    EXPECT_EQ(report->drawCalls, c.drawCalls);
    EXPECT_EQ(report->triangles, c.triangles);
    EXPECT_EQ(report->fileBytes, c.file.size());
    const Built built = buildAsTheAppDoes(c.file);
    EXPECT_EQ(built.objects, c.nodes);
    EXPECT_EQ(built.drawCalls, c.drawCalls);
  }
}

// Images naming one view share one decoded picture in the app, and the report counts it once.
TEST(ModelCheck, PicturesSharedByImagesCountOnce) {
  const Result<model_tool::ModelReport> report =
      model_tool::checkModelBytes(testing::makeHostileGlb(testing::HostileGlb::SharedImageView,
                                                          {.count = 1000, .bytes = 4096}));
  ASSERT_TRUE(report) << report.error();
  EXPECT_EQ(report->pictures, 1u);
  // Without this, a side of zero would satisfy the equation below with zero bytes.
  ASSERT_GT(report->largestTextureSide, 0);
  // The bytes are those of one square picture at four bytes a pixel; counting it again for each
  // image would multiply them. The casts come before the product so that it is taken in 64 bits.
  EXPECT_EQ(report->pictureBytes, std::uint64_t(report->largestTextureSide) *
                                      std::uint64_t(report->largestTextureSide) * 4);
}

TEST(ModelCheck, ABundleIsCheckedThroughTheAssetTheAppPlaces) {
  // The two models differ in node count, so the number reported shows which asset was picked: 1
  // for `one`, 2 for `two`.
  const std::vector<std::uint8_t> one = modelWith(json::array({{{"mesh", 0}}}), sceneOf({0}));
  const std::vector<std::uint8_t> two =
      modelWith(json::array({{{"mesh", 0}}, {{"mesh", 0}}}), sceneOf({0, 1}));
  const std::vector<std::uint8_t> oak = {'{', '}'};
  auto asset = [](const char* name, BundleAssetKind kind, std::vector<std::uint8_t> bytes) {
    return BundleEntry{{name, kind, std::string(name) + ".bin"}, std::move(bytes)};
  };
  using enum BundleAssetKind;
  struct Case {
    const char* what;
    std::vector<BundleEntry> entries;
    std::uint64_t nodes;  // 0: refused
    std::string refusal;
  };
  // The pick is the first asset with .prefab anywhere in its name, whatever its kind, or else the
  // first asset of all. There is no second try: in the row where Sofa.prefab is a material, the
  // Lamp prefab after it would load, yet the bundle is refused.
  const std::vector<Case> cases = {
      {"a prefab after a material",
       {asset("Oak.mat", Material, oak), asset("Sofa.prefab", Prefab, two)},
       2,
       ""},
      {"the first name holding .prefab",
       {asset("Lamp", Prefab, one), asset("Sofa.prefab.glb", Prefab, two)},
       2,
       ""},
      {"no .prefab name: the first asset",
       {asset("Lamp", Prefab, one), asset("Sofa", Prefab, two)},
       1,
       ""},
      {"a .prefab whose kind is material",
       {asset("Sofa.prefab", Material, oak), asset("Lamp", Prefab, one)},
       0,
       "there is no model template to place: Sofa.prefab is a material asset, not a model"},
      {"a first asset that is a texture",
       {asset("Grain.png", Texture, oak)},
       0,
       "there is no model template to place: Grain.png is a texture asset, not a model"},
      {"a prefab that is no GLB",
       {asset("Sofa.prefab", Prefab, oak)},
       0,
       "Sofa.prefab: not a GLB file"},
      {"no assets", {}, 0, "the bundle holds no assets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Result<std::vector<std::uint8_t>> bundle = writeAssetBundle(c.entries);
    // Writing has to succeed in every row, the one with no entries included, so that each refusal
    // comes from the check.
    ASSERT_TRUE(bundle) << bundle.error();
    const Result<model_tool::ModelReport> report = model_tool::checkModelBytes(bundle.value());
    if (c.nodes == 0) {
      ASSERT_FALSE(report);
      EXPECT_THAT(report.error(), HasSubstr(c.refusal));
    } else {
      ASSERT_TRUE(report) << report.error();
      EXPECT_EQ(report->nodes, c.nodes);
    }
  }
}

// Instances count in the triangles drawn but not in the draw calls; each extension used is
// listed as drawn or dropped, and a file's lights and variants are named.
TEST(ModelCheck, ListsExtensionsLightsVariantsAndCountsInstances) {
  GlbWriter writer;
  writer.addMesh(
      {{"attributes",
        {{"POSITION", writer.addFloats(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}}},
       {"indices", writer.addIndices({0, 1, 2})}});
  // Four translations make four instances of the one triangle: 4 triangles in 1 draw call. All
  // four sit at the origin, so instances that coincide are still counted separately.
  writer.json()["nodes"][0]["extensions"]["EXT_mesh_gpu_instancing"]["attributes"] = {
      {"TRANSLATION", writer.addFloats(std::vector<glm::vec3>(4, glm::vec3(0.0f)))}};
  writer.json()["extensions"] = {
      {"KHR_lights_punctual", {{"lights", {{{"name", "Sun"}, {"type", "directional"}}}}}},
      {"KHR_materials_variants", {{"variants", {{{"name", "Linen"}}, {{"name", "Velvet"}}}}}}};
  // KHR_materials_sheen appears only in this list and in no material, yet the report is expected
  // to have a line for it.
  writer.json()["extensionsUsed"] = {"EXT_mesh_gpu_instancing", "KHR_lights_punctual",
                                     "KHR_materials_variants", "KHR_materials_sheen"};
  // Requiring an extension that the report lists as dropped does not make the check refuse the
  // file.
  writer.json()["extensionsRequired"] = {"KHR_lights_punctual"};
  const Result<model_tool::ModelReport> report = model_tool::checkModelBytes(writer.glb());
  ASSERT_TRUE(report.ok()) << report.error();
  EXPECT_EQ(report->triangles, 4u);
  EXPECT_EQ(report->drawCalls, 1u);
  EXPECT_EQ(report->instances, 4u);
  const std::vector<std::string> lines = model_tool::describe(report.value());
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& line) { return line.starts_with(text); });
  };
  EXPECT_TRUE(has("  extension EXT_mesh_gpu_instancing: drawn"));
  EXPECT_TRUE(has("  extension KHR_lights_punctual: dropped"));
  EXPECT_TRUE(has("  extension KHR_materials_variants: drawn"));
  EXPECT_TRUE(has("  extension KHR_materials_sheen: drawn"));
  EXPECT_TRUE(has("  lights 1 (directional Sun)"));
  EXPECT_TRUE(has("  variants 2: Linen, Velvet"));
}

}  // namespace
}  // namespace habitaro
