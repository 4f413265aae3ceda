#include "platform/gltf/gltf_import.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "platform/gltf/material_variants.h"
#include "platform/gltf/model_resources.h"
#include "platform/image/picture_codec.h"
#include "platform/jobs/job_pool.h"
#include "platform/scene.h"
#include "platform/world/mesh_renderer.h"
#include "support/glb_writer.h"

namespace habitaro {
namespace {

using gltf::ModelData;

constexpr float kTolerance = 1e-4f;

void expectNear(glm::vec3 actual, glm::vec3 expected) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], kTolerance) << "component " << i;
}

// A quad of two triangles in the xy plane from (0, 0) to `size`, with normals and uvs.
gltf::PrimitiveData quad(glm::vec2 size, int material) {
  gltf::PrimitiveData primitive;
  // Counterclockwise seen from +z, matching the normals; the two triangles share the diagonal from
  // corner 0 to corner 2.
  primitive.positions = {{0, 0, 0}, {size.x, 0, 0}, {size.x, size.y, 0}, {0, size.y, 0}};
  primitive.normals.assign(4, {0, 0, 1});
  // v is 1 at the bottom edge and 0 at the top, as glTF counts texture rows from the top.
  primitive.texCoords0 = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  primitive.indices = {0, 1, 2, 0, 2, 3};
  // -1 stands for no material.
  primitive.material = material;
  return primitive;
}

// Leaves the parent unset; whoever puts the nodes into a model has to fill it in to agree with the
// children lists.
gltf::NodeData node(std::string name, std::vector<int> children = {}, int mesh = -1) {
  gltf::NodeData made;
  made.name = std::move(name);
  made.children = std::move(children);
  made.mesh = mesh;
  return made;
}

// A chair in scene 1 (the default) and a lamp in scene 0:
//   0 Chair (at x = 1, scale 2) -> 1 Seat (mesh 0: wood quad + a quad without material)
//                               -> 2 Legs (mesh 1: metal quad, turned a quarter about z)
//   3 Lamp
//   4 Rig -> 5 Bone, 6 Skin (mesh 1, skin 0 with joint 5)
struct ChairModel {
  // Made once per ChairModel and shared by the models it makes, so tests can compare the pointer
  // to prove that pixels are not copied. Two by two pixels of four bytes make the 16.
  std::shared_ptr<const Texture> picture = [] {
    auto texture = std::make_shared<Texture>();
    texture->width = texture->height = 2;
    texture->rgba.assign(16, 200);
    return texture;
  }();

  ModelData make() const {
    ModelData model;
    // The default is not the first scene, and the lamp is in the other one, so building the wrong
    // scene or both of them shows.
    model.scenes = {{"lamp scene", {3}}, {"chair scene", {0, 4}}};
    model.defaultScene = 1;
    model.nodes = {node("Chair", {1, 2}), node("Seat", {}, 0), node("Legs", {}, 1),
                   node("Lamp"),          node("Rig", {5, 6}), node(""),
                   node("Skin", {}, 1)};
    model.nodes[0].translation = {1, 0, 0};
    model.nodes[0].scale = glm::vec3(2.0f);
    model.nodes[2].rotation = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1));
    model.nodes[5].translation = {0, 3, 0};
    model.nodes[6].skin = 0;
    // Parents are derived from the children lists, so the two cannot disagree. Nodes that are in
    // no list, such as 0, 3 and 4, keep the default.
    for (std::size_t i = 0; i < model.nodes.size(); ++i) {
      for (int child : model.nodes[i].children)
        model.nodes[child].parent = static_cast<int>(i);
    }

    gltf::MeshData seat;
    seat.name = "seat";
    // The quads differ in width, so the mesh's bounds depend on the second one being counted as
    // well.
    seat.primitives = {quad({1, 1}, 0), quad({2, 1}, -1)};
    gltf::MeshData legs;
    legs.name = "legs";
    legs.primitives = {quad({1, 3}, 1)};
    model.meshes = {seat, legs};

    model.images.resize(1);
    model.images[0].picture = picture;
    // Four different values, so that a filter or wrap mode put in the wrong field is noticed.
    model.samplers = {{9728, 9986, 33071, 33648}};
    model.textures = {{0, 0}};

    gltf::MaterialData wood;
    wood.name = "wood";
    wood.metallicFactor = 0.5f;
    wood.roughnessFactor = 0.8f;
    wood.baseColorFactor = {0.6f, 0.4f, 0.2f, 1.0f};
    wood.baseColorTexture.texture = 0;
    // The transform names texture coordinate set 1 while the slot keeps its default, to see which
    // of the two the material takes.
    wood.baseColorTexture.transform = gltf::TextureTransform{{0.5f, 0.25f}, 0.1f, {2, 2}, 1};
    wood.emissiveTexture.texture = 0;
    wood.emissiveFactor = {0.1f, 0.2f, 0.3f};
    wood.alphaMode = gltf::AlphaMode::Mask;
    wood.alphaCutoff = 0.3f;
    gltf::MaterialData metal;
    metal.name = "metal";
    // Uses the same texture as the wood's colour, but as a normal map: the picture has to serve
    // once as sRGB and once as linear data.
    metal.normalTexture = {0, 0, 0.7f, std::nullopt};
    metal.doubleSided = true;
    model.materials = {wood, metal};

    gltf::SkinData skin;
    skin.joints = {5};
    // An identity inverse bind puts the vertices straight into the bone's space, so the skinned
    // bounds can be worked out by hand.
    skin.inverseBindMatrices = {glm::mat4(1.0f)};
    model.skins = {skin};
    return model;
  }
};

class GltfImportTest : public ::testing::Test {
 protected:
  // Declared first because the two references below point at objects this scene owns; members are
  // initialised in this order and destroyed in reverse.
  Scene scene;
  GameObject& holder = scene.createObject("holder");
  // A bare component, there to give the routines something to run on.
  Component& runner = holder.addComponent<Component>();

  // Runs the routine on `runner` until it ends, a frame at a time as the app would.
  int run(Routine routine) {
    RoutineHandle handle = runner.startRoutine(std::move(routine));
    int frames = 0;
    // The pause gives worker threads time to finish their part. The cap makes a stuck routine fail
    // after 20000 frames, at least four seconds, instead of hanging the test run.
    for (; handle.running() && frames < 20000; ++frames) {
      scene.runFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_FALSE(handle.running()) << "the routine did not end";
    return frames;
  }

  // Takes the model by value and moves it into the import. A load that fails is recorded with the
  // import's message, and the import is returned all the same.
  std::shared_ptr<GltfImport> loaded(ModelData model) {
    auto import = std::make_shared<GltfImport>(scene);
    run(import->loadModel(std::move(model)));
    EXPECT_EQ(import->state(), GltfImport::State::Loaded) << import->error();
    return import;
  }

  // Returns the parent it was given, so a test can create the holder object and build into it in
  // one expression.
  GameObject& build(GltfImport& import, GameObject& parent) {
    run(import.instantiateMainScene(parent));
    EXPECT_TRUE(import.succeeded());
    return parent;
  }
};

TEST_F(GltfImportTest, BuildsTheDefaultSceneWithItsHierarchyRenderersMaterialsAndBounds) {
  ChairModel chair;
  // The chair outlives the load here because its picture pointer is compared with the ones in the
  // materials.
  auto import = loaded(chair.make());
  GameObject& model = build(*import, scene.createObject("model", &holder));

  // The default scene has two roots, nodes 0 and 4, and both go directly under the parent with no
  // object for the scene itself.
  ASSERT_EQ(model.childCount(), 2u);
  GameObject& top = model.child(0);
  EXPECT_EQ(top.name(), "Chair");
  expectNear(top.transform().localPosition(), {1, 0, 0});
  ASSERT_EQ(top.childCount(), 2u);
  EXPECT_EQ(top.child(0).name(), "Seat");
  EXPECT_EQ(top.child(1).name(), "Legs");
  EXPECT_EQ(model.child(1).name(), "Rig");
  EXPECT_EQ(model.child(1).child(0).name(), "Node 5");  // unnamed nodes are named by index
  EXPECT_EQ(scene.findByName("Lamp"), nullptr);         // the other scene is not built

  auto* seat = top.child(0).getComponent<MeshRenderer>();
  ASSERT_NE(seat, nullptr);
  ASSERT_NE(seat->mesh, nullptr);
  EXPECT_EQ(seat->mesh->name, "seat");
  ASSERT_EQ(seat->mesh->subMeshes.size(), 2u);
  // The first quad takes indices 0 to 5, so the second part begins at 6.
  EXPECT_EQ(seat->mesh->subMeshes[1].firstIndex, 6u);
  // That index was 0 within its own quad; the four vertices of the first quad are added to it.
  EXPECT_EQ(seat->mesh->indices[6], 4u);  // the second quad's vertices follow the first's
  ASSERT_EQ(seat->sharedMaterials.size(), 2u);
  const Material& wood = *seat->sharedMaterials[0];
  EXPECT_EQ(wood.name, "wood");
  // The quad without a material still gets one, so the material list stays in step with the parts
  // of the mesh. A metallic factor of 1 is glTF's own default.
  EXPECT_EQ(seat->sharedMaterials[1]->name, "Default");
  EXPECT_EQ(seat->sharedMaterials[1]->getFloat("metallicFactor"), 1.0f);

  // Bounds: the seat's quads reach (2, 1) in its own units; the chair doubles and moves them.
  const Bounds bounds = seat->worldBounds();
  // The quads span (0, 0) to (2, 1); doubled that is (4, 2), and moved by 1 in x it runs from (1,
  // 0) to (5, 2).
  expectNear(bounds.min, {1, 0, 0});
  expectNear(bounds.max, {5, 2, 0});

  EXPECT_EQ(wood.getFloat("metallicFactor"), 0.5f);
  EXPECT_EQ(wood.getFloat("roughnessFactor"), 0.8f);
  EXPECT_EQ(wood.getFloat("alphaCutoff"), 0.3f);
  EXPECT_EQ(wood.alphaMode, MaterialAlphaMode::Mask);
  EXPECT_EQ(wood.getColor("baseColorFactor"), glm::vec4(0.6f, 0.4f, 0.2f, 1.0f));
  EXPECT_EQ(glm::vec3(wood.getColor("emissiveFactor")), glm::vec3(0.1f, 0.2f, 0.3f));
  const auto& base = wood.getTexture("baseColorTexture");
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(base->picture, chair.picture);
  // Colour and emissive pictures are read as sRGB, the normal map further down as linear, although
  // all three use the same texture of the file. The flag therefore belongs to the slot, while the
  // pixels stay shared.
  EXPECT_TRUE(base->srgb);
  EXPECT_EQ(base->magFilter, 9728);
  EXPECT_EQ(base->wrapT, 33648);
  EXPECT_EQ(base->texCoord, 1);  // the transform's texCoord wins
  EXPECT_EQ(base->offset, glm::vec2(0.5f, 0.25f));
  EXPECT_EQ(base->scale, glm::vec2(2.0f));
  EXPECT_TRUE(wood.getTexture("emissiveTexture")->srgb);
  EXPECT_EQ(wood.getTexture("normalTexture"), nullptr);

  auto* legs = top.child(1).getComponent<MeshRenderer>();
  ASSERT_NE(legs, nullptr);
  const Material& metal = *legs->sharedMaterials.at(0);
  EXPECT_TRUE(metal.doubleSided);
  // The slot's scale becomes a number of the material, apart from the texture itself.
  EXPECT_EQ(metal.getFloat("normalScale"), 0.7f);
  ASSERT_NE(metal.getTexture("normalTexture"), nullptr);
  EXPECT_FALSE(metal.getTexture("normalTexture")->srgb);
  EXPECT_EQ(metal.getTexture("normalTexture")->picture, chair.picture);
}

// The extension properties arrive under the names the renderer reads, with colour pictures
// sRGB and the others linear; a material without the extensions carries none of them.
TEST(GltfMaterials, TheMaterialExtensionsBecomeMaterialProperties) {
  ModelData model = ChairModel{}.make();
  gltf::MaterialData& glass = model.materials[0];
  glass.ior = 1.33f;
  glass.transmission = gltf::TransmissionData{0.9f, {0, 0, 1.0f, std::nullopt}};
  glass.volume = gltf::VolumeData{0.2f, {0, 0, 1.0f, std::nullopt}, 0.5f, {0.1f, 0.5f, 0.9f}};
  glass.clearcoat = gltf::ClearcoatData{0.7f,
                                        {0, 0, 1.0f, std::nullopt},
                                        0.1f,
                                        {0, 0, 1.0f, std::nullopt},
                                        {0, 0, 0.4f, std::nullopt}};
  glass.sheen = gltf::SheenData{{0.3f, 0.2f, 0.1f}, {0, 0, 1.0f, std::nullopt}, 0.6f, {}};
  glass.specular = gltf::SpecularData{0.25f, {}, {1.0f, 0.5f, 0.25f}, {0, 0, 1.0f, std::nullopt}};
  gltf::ModelResources resources;
  gltf::makeMaterials(model, resources);
  ASSERT_EQ(resources.materials.size(), 2u);
  const Material& made = *resources.materials[0];
  const std::pair<const char*, float> floats[] = {{"ior", 1.33f},
                                                  {"transmissionFactor", 0.9f},
                                                  {"thicknessFactor", 0.2f},
                                                  {"attenuationDistance", 0.5f},
                                                  {"clearcoatFactor", 0.7f},
                                                  {"clearcoatRoughnessFactor", 0.1f},
                                                  {"clearcoatNormalScale", 0.4f},
                                                  {"sheenRoughnessFactor", 0.6f},
                                                  {"specularFactor", 0.25f}};
  for (const auto& [property, value] : floats)
    EXPECT_FLOAT_EQ(made.getFloat(property, -1.0f), value) << property;
  EXPECT_EQ(glm::vec3(made.getColor("attenuationColor")), glm::vec3(0.1f, 0.5f, 0.9f));
  EXPECT_EQ(glm::vec3(made.getColor("sheenColorFactor")), glm::vec3(0.3f, 0.2f, 0.1f));
  EXPECT_EQ(glm::vec3(made.getColor("specularColorFactor")), glm::vec3(1.0f, 0.5f, 0.25f));
  const std::pair<const char*, bool> textures[] = {
      {"transmissionTexture", false},    {"thicknessTexture", false},
      {"clearcoatTexture", false},       {"clearcoatRoughnessTexture", false},
      {"clearcoatNormalTexture", false}, {"sheenColorTexture", true},
      {"specularColorTexture", true}};
  for (const auto& [property, srgb] : textures) {
    ASSERT_NE(made.getTexture(property), nullptr) << property;
    EXPECT_EQ(made.getTexture(property)->srgb, srgb) << property;
  }
  EXPECT_EQ(made.getTexture("sheenRoughnessTexture"), nullptr);
  EXPECT_EQ(made.getTexture("specularTexture"), nullptr);

  const Material& plain = *resources.materials[1];
  for (const auto& [property, value] : floats)
    EXPECT_FALSE(plain.hasFloat(property)) << property;
}

TEST_F(GltfImportTest, SkinnedMeshesGetTheirBonesFromTheBuiltNodes) {
  ChairModel chair;
  auto import = loaded(chair.make());
  GameObject& model = build(*import, scene.createObject("model", &holder));
  GameObject& rig = model.child(1);
  auto* skin = rig.child(1).getComponent<SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  // A node with a skin gets the skinned renderer in place of the plain one, not in addition to it.
  EXPECT_EQ(rig.child(1).getComponent<MeshRenderer>(), nullptr);
  ASSERT_EQ(skin->bones.size(), 1u);
  // The joint is node 5 in the file; what counts is that the bone is the very object built for it
  // under this model.
  EXPECT_EQ(skin->bones[0].get(), &rig.child(0));
  // The legs' quad under the bone, which stands 3 up.
  const Bounds bounds = skin->worldBounds();
  // The quad spans (0, 0) to (1, 3); lifted by the bone's 3 it runs from (0, 3) to (1, 6).
  expectNear(bounds.min, {0, 3, 0});
  expectNear(bounds.max, {1, 6, 0});
}

TEST_F(GltfImportTest, EveryBuildAndEveryCopySharesTheImportsMeshesAndMaterials) {
  auto import = loaded(ChairModel{}.make());
  GameObject& first = build(*import, scene.createObject("first", &holder));
  GameObject& second = build(*import, scene.createObject("second", &holder));
  GameObject& copy = scene.instantiate(first);
  // One is a second build from the import, the other a copy of the first build; neither may bring
  // meshes or materials of its own.
  for (GameObject* other : {&second, &copy}) {
    auto* mine = first.child(0).child(0).getComponent<MeshRenderer>();
    auto* theirs = other->child(0).child(0).getComponent<MeshRenderer>();
    ASSERT_NE(theirs, nullptr);
    // Compares pointers, here and in the material lists, so equal contents in separate objects
    // would not pass.
    EXPECT_EQ(theirs->mesh, mine->mesh);
    EXPECT_EQ(theirs->sharedMaterials, mine->sharedMaterials);
  }
}

TEST_F(GltfImportTest, InstancedNodesShareTheirInstancesAndMeasureAroundAllOfThem) {
  ModelData model = ChairModel{}.make();
  // The seat drawn twice: where it is and 10 along x.
  model.nodes[1].instances = {glm::mat4(1.0f),
                              glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f))};
  auto import = loaded(std::move(model));
  GameObject& first = build(*import, scene.createObject("first", &holder));
  GameObject& copy = scene.instantiate(first);
  auto* seat = first.child(0).child(0).getComponent<MeshRenderer>();
  ASSERT_NE(seat->instances, nullptr);
  EXPECT_EQ(seat->instances->matrices.size(), 2u);
  EXPECT_EQ(copy.child(0).child(0).getComponent<MeshRenderer>()->instances, seat->instances);
  EXPECT_EQ(first.child(0).child(1).getComponent<MeshRenderer>()->instances, nullptr);
  // The seat's quads reach (2, 1); the copy 10 further stretches the box, which the chair's
  // place (x = 1) and scale (2) then move and double.
  const Bounds bounds = seat->worldBounds();
  expectNear(bounds.min, {1, 0, 0});
  expectNear(bounds.max, {25, 2, 0});
}

TEST_F(GltfImportTest, VariantsAreChosenOnTheModelsRootAndEachCopyChoosesForItself) {
  ModelData model = ChairModel{}.make();
  model.variants = {"Oak", "Steel"};
  // The seat's wood quad shows the metal in "Steel"; the legs' metal the wood in "Oak".
  model.variantMappings = {{0, 0, 1, {1}}, {1, 0, 0, {0}}};
  auto import = loaded(std::move(model));
  GameObject& first = build(*import, scene.createObject("first", &holder));
  auto* variants = first.getComponent<MaterialVariants>();
  ASSERT_NE(variants, nullptr);
  EXPECT_EQ(variants->names, (std::vector<std::string>{"Oak", "Steel"}));
  auto* seat = first.child(0).child(0).getComponent<MeshRenderer>();
  auto* legs = first.child(0).child(1).getComponent<MeshRenderer>();
  const auto wood = seat->sharedMaterials[0];
  const auto metal = legs->sharedMaterials[0];
  const auto seatDefault = seat->sharedMaterials[1];

  EXPECT_EQ(variants->chosen(), -1);
  EXPECT_TRUE(variants->choose(1));
  EXPECT_EQ(seat->sharedMaterials, (std::vector<std::shared_ptr<Material>>{metal, seatDefault}));
  EXPECT_EQ(legs->sharedMaterials[0], metal);
  EXPECT_TRUE(variants->choose(0));
  EXPECT_EQ(seat->sharedMaterials[0], wood);
  EXPECT_EQ(legs->sharedMaterials[0], wood);
  EXPECT_FALSE(variants->choose(2));
  EXPECT_EQ(variants->chosen(), 0);

  // A copy starts from the original's choice and changes its own renderers alone.
  GameObject& copy = scene.instantiate(first);
  auto* copied = copy.getComponent<MaterialVariants>();
  EXPECT_EQ(copied->chosen(), 0);
  EXPECT_TRUE(copied->choose(-1));
  EXPECT_EQ(copy.child(0).child(1).getComponent<MeshRenderer>()->sharedMaterials[0], metal);
  EXPECT_EQ(legs->sharedMaterials[0], wood);
  // Own copies made before a switch are dropped by it, so the import's materials stay as they
  // were whatever a variant's renderer later changes.
  seat->materials()[0]->setFloat("metallicFactor", 0.0f);
  EXPECT_TRUE(variants->choose(1));
  seat->materials()[0]->setFloat("roughnessFactor", 0.1f);
  EXPECT_EQ(metal->getFloat("roughnessFactor", 1.0f), 1.0f);
  EXPECT_EQ(wood->getFloat("metallicFactor"), 0.5f);
}

TEST_F(GltfImportTest, EachExtensionTheModelIsDrawnWithoutIsLoggedOnce) {
  auto sink = std::make_shared<MemoryLogSink>();
  scene.log().addSink(sink);
  testing::GlbWriter writer;
  writer.addMesh({{"attributes",
                   {{"POSITION",
                     writer.addFloats(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}}}});
  writer.json()["extensionsUsed"] = {"KHR_materials_iridescence", "KHR_texture_transform",
                                     "KHR_materials_anisotropy", "KHR_materials_iridescence"};
  auto import = std::make_shared<GltfImport>(scene);
  import->setModelName("sofa.glb");
  run(import->load(writer.glb()));
  ASSERT_EQ(import->state(), GltfImport::State::Loaded) << import->error();
  std::vector<std::string> lines;
  for (const LogEntry& entry : sink->entries())
    if (entry.text.find("drawn without") != std::string::npos) lines.push_back(entry.text);
  EXPECT_EQ(lines,
            (std::vector<std::string>{"sofa.glb is drawn without KHR_materials_iridescence",
                                      "sofa.glb is drawn without KHR_materials_anisotropy"}));
}

TEST_F(GltfImportTest, DisposeLeavesBuiltModelsWholeAndTheDataGoesWithItsLastUser) {
  // Weak pointers watch the data without keeping it alive, so expiry shows when the last real
  // owner has let go.
  std::weak_ptr<const Texture> picture;
  std::weak_ptr<Mesh> mesh;
  std::weak_ptr<Material> wood;
  // The chair owns the picture too, so it is confined to this lambda; afterwards the picture lives
  // on through the import and what is built from it.
  auto import = [&] {
    ChairModel chair;
    picture = chair.picture;
    return loaded(chair.make());
  }();
  GameObject& model = build(*import, scene.createObject("model", &holder));
  GameObject& placed = scene.instantiate(model);
  auto* seat = model.child(0).child(0).getComponent<MeshRenderer>();
  mesh = seat->mesh;
  wood = seat->sharedMaterials[0];

  import->dispose();
  import->dispose();  // twice is harmless
  EXPECT_EQ(import->state(), GltfImport::State::Disposed);
  EXPECT_FALSE(picture.expired());
  // Two quads of four vertices: disposing of the import must not empty a mesh that a built model
  // still shows.
  EXPECT_EQ(seat->mesh->vertexCount, 8u);
  EXPECT_EQ(seat->mesh->positions.size(), 8u);
  EXPECT_EQ(seat->sharedMaterials[0]->getTexture("baseColorTexture")->picture, picture.lock());

  // A disposed import builds nothing more.
  GameObject& after = scene.createObject("after", &holder);
  // The routine still has to end after disposal; it reports the refusal through succeeded() and
  // leaves the parent empty.
  run(import->instantiateMainScene(after));
  EXPECT_FALSE(import->succeeded());
  EXPECT_EQ(after.childCount(), 0u);

  // `seat` belongs to this object and must not be used from here on; the weak pointers take over.
  scene.destroyImmediate(model);
  EXPECT_FALSE(mesh.expired());  // the placed copy still shows it
  scene.destroyImmediate(placed);
  scene.runFrame();  // destroyed components are let go at the end of the frame
  EXPECT_TRUE(mesh.expired());
  EXPECT_TRUE(wood.expired());
  EXPECT_TRUE(picture.expired());
}

TEST_F(GltfImportTest, AFailedLoadEndsFailedWithTheLoadersMessage) {
  const std::vector<std::uint8_t> bytes = {'n', 'o', 't', ' ', 'a', ' ', 'g', 'l', 'b'};
  // The expected message comes from the loader itself, so a change in its wording does not break
  // this test.
  const Result<ModelData> expected = gltf::parseGlb(bytes);
  ASSERT_FALSE(expected.ok());
  GltfImport import(scene);
  // Starting the routine already runs it up to its first wait, which is why the state can be
  // checked before any frame. The import is a local, so the loop below has to see the routine
  // through to its end before the function leaves.
  RoutineHandle handle = runner.startRoutine(import.load(bytes));
  EXPECT_EQ(import.state(), GltfImport::State::Loading);  // the work is not done on this thread
  while (handle.running()) {
    scene.runFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(import.state(), GltfImport::State::Failed);
  EXPECT_EQ(import.error(), expected.error());

  GameObject& model = scene.createObject("model", &holder);
  run(import.instantiateMainScene(model));
  EXPECT_FALSE(import.succeeded());
  EXPECT_EQ(model.childCount(), 0u);
}

TEST_F(GltfImportTest, ALargeModelIsBuiltOverSeveralFrames) {
  ModelData model;
  model.meshes.push_back({"tile", {quad({1, 1}, -1)}, {}});
  constexpr int kNodes = 60000;
  gltf::NodeData root = node("root");
  for (int i = 1; i <= kNodes; ++i) {
    // Counts from 1 because the root is put in front of the tiles afterwards: the tile pushed at
    // place 0 ends up as node 1.
    root.children.push_back(i);
    model.nodes.push_back(node("tile " + std::to_string(i), {}, 0));
    // Refers to the root at its final place, where it is not yet.
    model.nodes.back().parent = 0;
  }
  // Moves each tile up by one, which makes the child numbers above correct; inserting at the end
  // would leave them all off by one.
  model.nodes.insert(model.nodes.begin(), root);
  model.scenes = {{"grid", {0}}};
  model.defaultScene = 0;
  auto import = loaded(std::move(model));

  // Below an inactive parent, as a template is built.
  GameObject& parent = scene.createObject("model", &holder);
  parent.setActive(false);
  // Started by hand instead of through `run`, so that the half-built state can be looked at before
  // the first frame.
  RoutineHandle handle = runner.startRoutine(import->instantiateMainScene(parent));
  ASSERT_TRUE(handle.running()) << "built in one go";
  ASSERT_EQ(parent.childCount(), 1u);
  // The root is there at once, with some of its tiles at most; if all 60000 were present, the
  // frame would have stalled for the whole build.
  EXPECT_LT(parent.child(0).childCount(), static_cast<std::size_t>(kNodes));
  int frames = 0;
  while (handle.running() && frames < 100000) {
    scene.runFrame();
    ++frames;
  }
  EXPECT_TRUE(import->succeeded());
  EXPECT_EQ(parent.child(0).childCount(), static_cast<std::size_t>(kNodes));
  // The last tile has its renderer as well, so the later frames do the same work as the first.
  EXPECT_NE(parent.child(0).child(kNodes - 1).getComponent<MeshRenderer>(), nullptr);
}

// A real file through the real loader, when the shared sample models are beside the tree.
TEST_F(GltfImportTest, ASampleFileLoadsAndBuildsWithItsSkinAndPictures) {
  const std::filesystem::path path = std::filesystem::path(HABITARO_SOURCE_DIR) / ".." / "shared" /
                                     "models" / "khronos-via-bevy" / "Fox.glb";
  std::ifstream file(path, std::ios::binary);
  // A checkout without the sample models skips this test and does not fail it.
  if (!file) GTEST_SKIP() << "no sample models at " << path;
  std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file),
                                  std::istreambuf_iterator<char>()};
  auto import = std::make_shared<GltfImport>(scene);
  run(import->load(std::move(bytes)));
  ASSERT_EQ(import->state(), GltfImport::State::Loaded) << import->error();
  GameObject& model = build(*import, scene.createObject("model", &holder));

  SkinnedMeshRenderer* fox = model.getComponentInChildren<SkinnedMeshRenderer>();
  ASSERT_NE(fox, nullptr);
  ASSERT_FALSE(fox->bones.empty());
  // Each joint must have become a live object inside this very model, or the skin would follow
  // something else.
  for (const Ref<GameObject>& bone : fox->bones) {
    ASSERT_TRUE(bone);
    EXPECT_TRUE(bone->isDescendantOf(model));
  }
  // Skinning pairs bones and matrices by index, so the two lists must be equally long.
  EXPECT_EQ(fox->inverseBindMatrices.size(), fox->bones.size());
  ASSERT_FALSE(fox->sharedMaterials.empty());
  const auto& picture = fox->sharedMaterials[0]->getTexture("baseColorTexture");
  ASSERT_NE(picture, nullptr);
  // The outer object is the material's use of the texture; the inner one holds the decoded pixels
  // and would be null had the picture failed.
  ASSERT_NE(picture->picture, nullptr);
  EXPECT_TRUE(isWholeTexture(*picture->picture));
  EXPECT_FALSE(fox->worldBounds().empty);
  EXPECT_GT(fox->mesh->vertexCount, 0u);
}

TEST(GltfMesh, PrimitivesShareOneVertexListWithMissingAttributesFilledIn) {
  gltf::MeshData data;
  data.primitives = {quad({1, 1}, 0), quad({1, 2}, 0)};
  // The second quad lacks normals and uvs and is the one with colours, so each of the two has
  // something the other must have filled in.
  gltf::PrimitiveData& bare = data.primitives[1];
  bare.normals.clear();
  bare.texCoords0.clear();
  bare.colors0.assign(4, {1, 0, 0, 1});
  bare.mode = gltf::PrimitiveMode::Lines;
  // One morph target moving every vertex of the first quad up by 2, at weight 0.5.
  data.primitives[0].targets.push_back({std::vector<glm::vec3>(4, {0, 2, 0}), {}, {}});
  // At weight 0.5 the target's shift of 2 moves the first quad up by 1.
  data.weights = {0.5f};

  // Takes the data apart as it goes, so `data` cannot be used for a second mesh afterwards.
  const auto mesh = gltf::makeMesh(data);
  EXPECT_EQ(mesh->vertexCount, 8u);
  ASSERT_EQ(mesh->normals.size(), 8u);
  ASSERT_EQ(mesh->texCoords0.size(), 8u);
  ASSERT_EQ(mesh->colors.size(), 8u);
  EXPECT_EQ(mesh->colors[0], glm::vec4(1.0f));  // white where a primitive has none
  EXPECT_EQ(mesh->colors[4], glm::vec4(1, 0, 0, 1));
  // Vertex 4 is the first of the second quad; without uvs it gets zeros, so the list still has an
  // entry for each vertex.
  EXPECT_EQ(mesh->texCoords0[4], glm::vec2(0.0f));
  // The quad without normals gets its own face's (the lines give it none of its own: up).
  EXPECT_NEAR(glm::length(mesh->normals[5]), 1.0f, kTolerance);
  EXPECT_TRUE(mesh->tangents.empty());  // nobody had tangents
  EXPECT_EQ(mesh->subMeshes[1].topology, MeshTopology::Lines);
  // Corner (0, 0, 0) plus 0.5 * (0, 2, 0): the default weights are already applied to the stored
  // positions.
  expectNear(mesh->positions[0], {0, 1, 0});
  expectNear(mesh->bounds.min, {0, 0, 0});
  // The first quad now spans y from 1 to 2 and the second y from 0 to 2. The lower end thus comes
  // from the second quad alone.
  expectNear(mesh->bounds.max, {1, 2, 0});
  EXPECT_TRUE(data.primitives[0].positions.empty());  // moved out, not copied
}

// Holds an import as the app's 3D components do; its routines go with it.
class ImportHolder : public Component {
 public:
  std::shared_ptr<GltfImport> import;
};

// A GLB with something for every stage: a picture, a material using it, and enough nodes that
// building takes several frames (more than a phone is let draw, so the test's import allows them).
std::vector<std::uint8_t> modelForEveryStage() {
  testing::GlbWriter writer;
  writer.addMesh(
      {{"attributes",
        {{"POSITION", writer.addFloats(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}})}}},
       {"material", 0}});
  Texture picture;
  picture.width = picture.height = 64;
  picture.rgba.assign(64 * 64 * 4, 180);
  writer.json()["images"].push_back({{"bufferView", writer.addView(encodePng(picture))}});
  writer.json()["textures"].push_back({{"source", 0}});
  writer.json()["materials"].push_back(
      {{"pbrMetallicRoughness", {{"baseColorTexture", {{"index", 0}}}}}});
  for (int i = 1; i < 60000; ++i)
    writer.addNode({{"mesh", 0}});
  return writer.glb();
}

struct StageEnd {
  gltf::LoadStage stage;
  bool wholeScene;  // the scene goes, rather than the object holding the import
  const char* name;
};

class GltfImportEndTest : public ::testing::TestWithParam<StageEnd> {};

// Destroying an import mid-load asks its worker to stop and waits for it: the worker never
// outlives the import (or the scene) it loads for. At each worker stage the stage listener holds
// the worker until the stop request arrives, so the end comes exactly there.
TEST_P(GltfImportEndTest, DestroyingTheImportOrSceneMidLoadStopsTheWorkAndWaitsForIt) {
  const StageEnd end = GetParam();
  auto scene = std::make_unique<Scene>();
  GameObject& object = scene->createObject("model holder");
  auto& holder = object.addComponent<ImportHolder>();
  holder.import = std::make_shared<GltfImport>(*scene, gltf::LoadLimits{.maxDrawnParts = 60000});
  const std::weak_ptr<GltfImport> watched = holder.import;
  std::atomic<bool> reached{false};
  std::atomic<bool> stopped{false};
  holder.import->setStageListener([&](gltf::LoadStage stage, const std::stop_token& stop) {
    if (stage != end.stage || reached.exchange(true)) return;
    if (stage == gltf::LoadStage::Build) return;  // the main thread: the frames go on
    for (int i = 0; i < 10000 && !stop.stop_requested(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stopped = stop.stop_requested();
  });
  RoutineHandle loading = holder.startRoutine(holder.import->load(modelForEveryStage()));
  const auto frameUntil = [&](const std::function<bool()>& done) {
    for (int frame = 0; frame < 20000 && !done(); ++frame) {
      scene->runFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  };
  if (end.stage == gltf::LoadStage::Build) {
    frameUntil([&] { return !loading.running(); });
    ASSERT_EQ(holder.import->state(), GltfImport::State::Loaded) << holder.import->error();
    GameObject& parent = scene->createObject("model", &object);
    holder.startRoutine(holder.import->instantiateMainScene(parent));  // its first slice
    ASSERT_TRUE(reached);
    ASSERT_FALSE(holder.import->succeeded()) << "built in one frame";
  } else {
    frameUntil([&] { return reached.load(); });
    ASSERT_TRUE(reached) << end.name << " was never reached";
    EXPECT_EQ(holder.import->state(), GltfImport::State::Loading);
  }

  if (end.wholeScene) {
    scene.reset();
  } else {
    scene->destroyImmediate(object);
    scene->runFrame();
  }
  EXPECT_TRUE(watched.expired());
  if (end.stage != gltf::LoadStage::Build) {
    EXPECT_TRUE(stopped) << "the import went without stopping its worker";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, GltfImportEndTest,
    ::testing::Values(StageEnd{gltf::LoadStage::Parse, false, "Parse"},
                      StageEnd{gltf::LoadStage::Geometry, true, "Geometry"},
                      StageEnd{gltf::LoadStage::Pictures, false, "Pictures"},
                      StageEnd{gltf::LoadStage::Pictures, true, "PicturesWithTheScene"},
                      StageEnd{gltf::LoadStage::Materials, true, "Materials"},
                      StageEnd{gltf::LoadStage::Build, false, "Build"},
                      StageEnd{gltf::LoadStage::Build, true, "BuildWithTheScene"}),
    [](const ::testing::TestParamInfo<StageEnd>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace habitaro

namespace habitaro {
namespace {

// Ten meshes and eight pictures of their own, so that a cancel has work left on both sides.
std::vector<std::uint8_t> modelOfManyParts() {
  testing::GlbWriter writer;
  for (int i = 0; i < 10; ++i) {
    writer.addMesh({{"attributes",
                     {{"POSITION", writer.addFloats(std::vector<glm::vec3>{
                                       {0, 0, 0}, {1, 0, float(i)}, {0, 1, 0}})}}}});
  }
  for (int i = 0; i < 8; ++i) {
    Texture picture;
    picture.width = picture.height = 256;
    picture.rgba.assign(256 * 256 * 4, static_cast<std::uint8_t>(20 * i));
    writer.json()["images"].push_back({{"bufferView", writer.addView(encodePng(picture))}});
  }
  return writer.glb();
}

struct CancelPoint {
  gltf::LoadStage stage;
  int after;  // meshes made, or pictures decoded, when the cancel comes
  const char* name;
};

class GltfImportCancelTest : public ::testing::TestWithParam<CancelPoint> {};

// A cancel from the main thread while the load is at work: the load ends failed as cancelled,
// having finished the mesh or picture in hand and started no other. One worker runs the load,
// so the pictures and then the meshes go one at a time, and the work listener holds the load
// at the chosen point until the stop request arrives.
TEST_P(GltfImportCancelTest, ACancelledLoadStopsWithinOneMeshOrPicture) {
  const CancelPoint point = GetParam();
  JobPool pool(1);
  Scene scene;
  scene.lendJobs(pool);
  GameObject& object = scene.createObject("model holder");
  auto& holder = object.addComponent<ImportHolder>();
  holder.import = std::make_shared<GltfImport>(scene);
  std::atomic<int> done[2] = {0, 0};  // meshes, pictures
  std::atomic<bool> held{false};
  std::atomic<bool> sawStop{false};
  holder.import->setWorkListener([&](gltf::LoadStage stage, const std::stop_token& stop) {
    const bool meshes = stage == gltf::LoadStage::Geometry;
    const int count = ++done[meshes ? 0 : 1];
    if (stage != point.stage || count != point.after) return;
    held = true;
    for (int i = 0; i < 10000 && !stop.stop_requested(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sawStop = stop.stop_requested();
  });
  RoutineHandle loading = holder.startRoutine(holder.import->load(modelOfManyParts()));
  for (int frame = 0; frame < 20000 && !held; ++frame) {
    scene.runFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ASSERT_TRUE(held) << point.name << " was never reached";
  holder.import->cancel();
  for (int frame = 0; frame < 20000 && loading.running(); ++frame) {
    scene.runFrame();
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  ASSERT_FALSE(loading.running());
  EXPECT_TRUE(sawStop);
  EXPECT_EQ(holder.import->state(), GltfImport::State::Failed);
  EXPECT_EQ(holder.import->error(), "loading was cancelled");
  // A GLB's pictures decode while it is parsed, before its meshes are made.
  if (point.stage == gltf::LoadStage::Geometry) {
    EXPECT_EQ(done[1], 8);
    EXPECT_EQ(done[0], point.after) << "meshes made after the cancel";
  } else {
    EXPECT_EQ(done[1], point.after) << "pictures decoded after the cancel";
    EXPECT_EQ(done[0], 0) << "meshes made after the cancel";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Points, GltfImportCancelTest,
    ::testing::Values(CancelPoint{gltf::LoadStage::Geometry, 3, "ThirdMesh"},
                      CancelPoint{gltf::LoadStage::Pictures, 2, "SecondPicture"}),
    [](const ::testing::TestParamInfo<CancelPoint>& info) { return std::string(info.param.name); });

// A cancel before any worker took the load: it never runs, and the load ends as cancelled.
TEST(GltfImportCancel, ALoadCancelledBeforeItStartsNeverRuns) {
  JobPool pool(1);
  std::mutex gate;
  std::unique_lock closed(gate);
  JobHandle blocker =
      pool.submit(JobPriority::VisibleNow, [&](std::stop_token) { std::lock_guard pass(gate); });
  Scene scene;
  scene.lendJobs(pool);
  auto& holder = scene.createObject("model holder").addComponent<ImportHolder>();
  holder.import = std::make_shared<GltfImport>(scene);
  std::atomic<bool> started{false};
  holder.import->setStageListener([&](gltf::LoadStage, const std::stop_token&) { started = true; });
  RoutineHandle loading = holder.startRoutine(holder.import->load(modelOfManyParts()));
  holder.import->cancel();
  closed.unlock();
  for (int frame = 0; frame < 1000 && loading.running(); ++frame)
    scene.runFrame();
  EXPECT_FALSE(started);
  EXPECT_EQ(holder.import->state(), GltfImport::State::Failed);
  EXPECT_EQ(holder.import->error(), "loading was cancelled");
}

}  // namespace
}  // namespace habitaro
