// Golden images of the 3D pass: models made in code, in a fixed view of the studio, at 320x320.
// Every frame is drawn once all of its meshes and pictures are on the GPU. scripts/update-goldens
// rewrites the goldens.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "golden/golden_image.h"
#include "platform/gltf/gltf_import.h"
#include "platform/render/headless_renderer.h"
#include "support/glb_writer.h"
#include "support/offscreen_renderer.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

using namespace sample_models;

// Draws small scenes with the headless renderer and compares each frame with a stored picture. A
// test places a camera and models in the fixture's scene, then expectGolden renders until no
// renderer waits for its data, reads the pixels back and hands them to the GoldenStore. The last
// test first drives an asynchronous glTF import by running scene frames, and derives its camera
// from the bounds of what was built. Scene, renderer and store belong to the fixture, so each test
// starts with fresh ones.
constexpr int kSide = 320;

class GoldenModelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.screen().width = kSide;
    scene_.screen().height = kSide;
    renderer_ = test_support::makeOffscreenRenderer();
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use renderer_
    // without checking it.
    ASSERT_TRUE(renderer_);
  }

  // Returns an empty Texture when the pixels cannot be read, so that case reaches the store's
  // check as a frame without a size.
  Texture frame() {
    // Uploads take a few frames under the per-frame budget; the picture is the first frame
    // that has them all.
    for (int i = 0; i < 30; ++i) {
      renderer_->render(scene_);
      // The test comes after the render, so the loop stops on a frame that already contains
      // everything, and that is the frame read back.
      if (renderer_->frame().worldStats().waitingRenderers == 0) break;
    }
    // An EXPECT is needed here because the fatal ASSERT forms only compile in functions that
    // return void.
    EXPECT_EQ(renderer_->frame().worldStats().waitingRenderers, 0);
    std::optional<Texture> pixels = renderer_->readPixels();
    return pixels ? std::move(*pixels) : Texture{};
  }
  void expectGolden(const std::string& name) { EXPECT_TRUE(store_.check(name, frame())) << name; }

  // Runs the routine on `runner` a frame at a time until it ends (the import works on threads).
  void runToEnd(Component& runner, Routine routine) {
    // The handle is what tells a finished routine from one that is still waiting.
    RoutineHandle handle = runner.startRoutine(std::move(routine));
    // The limit turns a hang into a failure: 20000 frames with a sleep of 200 microseconds take at
    // least 4 seconds. The sleep gives the import's threads time between frames.
    for (int frames = 0; handle.running() && frames < 20000; ++frames) {
      scene_.runFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // This leaves only runToEnd and not the calling test, so callers check the import's state
    // themselves afterwards.
    ASSERT_FALSE(handle.running()) << "the routine did not end";
  }
  // Collects depth first: the object's own renderers, then those of each child's subtree in child
  // order.
  static std::vector<const Renderer*> rendererTree(const GameObject& object) {
    std::vector<const Renderer*> found;
    for (const Renderer* renderer : object.getComponents<Renderer>())
      found.push_back(renderer);
    for (std::size_t i = 0; i < object.childCount(); ++i) {
      const std::vector<const Renderer*> below = rendererTree(object.child(i));
      found.insert(found.end(), below.begin(), below.end());
    }
    return found;
  }

  // The camera stands at negative z and looks towards positive z, so a smaller z is nearer to the
  // viewer.
  Camera& frontCamera() { return lookAt(scene_, {0.0f, 1.1f, -3.2f}, {0.0f, 0.35f, 0.0f}); }

  golden::GoldenStore store_ = golden::GoldenStore::fromEnvironment();
  Scene scene_;
  // Declared after scene_, so it is destroyed first, while the scene still exists.
  std::unique_ptr<HeadlessRenderer> renderer_;
};

TEST_F(GoldenModelsTest, RoughWoodCubeAndSphere) {
  frontCamera();
  const std::shared_ptr<Material> oak = woodMaterial();
  // The cube's height of 0.35 is half of its 0.7 size and the sphere's equals its radius of 0.4,
  // so both rest on y = 0.
  MeshRenderer& cube = addModel(scene_, "Cube", box(glm::vec3(0.7f)), {oak}, {0.5f, 0.35f, 0.0f});
  cube.gameObject().transform().setLocalRotation(
      glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
  addModel(scene_, "Sphere", sphere(0.4f, 32, 48), {oak}, {-0.5f, 0.4f, 0.0f});
  expectGolden("model-wood");
}

TEST_F(GoldenModelsTest, PolishedMetalSphere) {
  frontCamera();
  addModel(scene_, "Sphere", sphere(0.6f, 48, 64),
           {plainMaterial("steel", {0.91f, 0.92f, 0.92f, 1.0f}, 1.0f, 0.22f)}, {0.0f, 0.6f, 0.0f});
  expectGolden("model-metal");
}

// The app's own furniture keeps its metals: one brass colour as a polished metal and as a
// dielectric. The metal must read deep (bright boxes beside a dark room), not as a grey ball.
TEST_F(GoldenModelsTest, BrassSpheresMetalAndNot) {
  frontCamera();
  const glm::vec4 brass(0.7f, 0.43f, 0.11f, 1.0f);
  addModel(scene_, "Metal", sphere(0.42f, 48, 64), {plainMaterial("brass", brass, 1.0f, 0.15f)},
           {-0.5f, 0.42f, 0.0f});
  addModel(scene_, "Paint", sphere(0.42f, 48, 64),
           {plainMaterial("brass paint", brass, 0.0f, 0.15f)}, {0.5f, 0.42f, 0.0f});
  expectGolden("model-metal-and-not");
}

TEST_F(GoldenModelsTest, GlassPaneInFrontOfABox) {
  frontCamera();
  addModel(scene_, "Box", box(glm::vec3(0.6f)),
           {plainMaterial("paint", {0.8f, 0.12f, 0.08f, 1.0f}, 0.0f, 0.5f)}, {0.15f, 0.3f, 0.5f});
  auto glass = plainMaterial("glass", {0.5f, 0.58f, 0.62f, 0.2f}, 0.0f, 0.05f);
  // Blend makes the colour's alpha of 0.2 count, so the red box has to show through the pane.
  glass->alphaMode = MaterialAlphaMode::Blend;
  glass->doubleSided = true;
  addModel(scene_, "Pane", box({1.2f, 0.9f, 0.03f}), {glass}, {0.0f, 0.45f, -0.2f});
  expectGolden("model-glass");
}

// Texture transforms, the second texture coordinates, vertex colours, emissive, an alpha cutout,
// an unlit material and a normal map on a mesh without tangents.
TEST_F(GoldenModelsTest, TexturedModelsWithEveryMaterialFeature) {
  frontCamera();
  const auto checker = picture(64, 64, [](int x, int y) {
    // Squares of 8 texels: (0, 0) sums to 0 and is dark, (8, 0) sums to 1 and is light.
    const bool dark = ((x / 8) + (y / 8)) % 2 == 0;
    return dark ? glm::vec4(0.15f, 0.3f, 0.6f, 1.0f) : glm::vec4(0.95f, 0.9f, 0.8f, 1.0f);
  });
  auto tiles = std::make_shared<Material>();
  tiles->name = "tiles";
  auto base = materialTexture(checker, true);
  // Doubled coordinates halve the squares and the rotation tilts them, so a transform that is
  // dropped shows in the frame.
  base->scale = glm::vec2(2.0f);
  base->rotation = 0.3f;
  tiles->setTexture("baseColorTexture", base);
  auto glow = materialTexture(
      picture(16, 16,
              [](int x, int y) {
                // A disc of radius about 4.5 around (8, 8): (12, 9) gives 17 and glows, (12, 10)
                // gives 20 and stays black.
                const bool spot = (x - 8) * (x - 8) + (y - 8) * (y - 8) < 20;
                return spot ? glm::vec4(1.0f, 0.6f, 0.1f, 1.0f) : glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
              }),
      true);
  glow->texCoord = 1;
  tiles->setTexture("emissiveTexture", glow);
  // In glTF the factor multiplies the texture and defaults to zero, so without this line the spots
  // would stay dark.
  tiles->setColor("emissiveFactor", glm::vec4(1.0f));
  tiles->setFloat("metallicFactor", 0.0f);
  tiles->setFloat("roughnessFactor", 0.6f);
  std::shared_ptr<Mesh> cube = box(glm::vec3(0.6f));
  // Adds one colour per position, so both lists keep the same length. Red rises and blue falls
  // with x, which tints the checker across the cube.
  for (const glm::vec3& p : cube->positions)
    cube->colors.emplace_back(0.75f + p.x * 0.4f, 1.0f, 0.75f - p.x * 0.4f, 1.0f);
  MeshRenderer& tiled = addModel(scene_, "Tiles", cube, {tiles}, {-0.55f, 0.3f, 0.0f});
  tiled.gameObject().transform().setLocalRotation(
      glm::angleAxis(glm::radians(-25.0f), glm::vec3(0, 1, 0)));

  auto leaf = plainMaterial("cutout", {0.3f, 0.6f, 0.25f, 1.0f}, 0.0f, 0.7f);
  leaf->alphaMode = MaterialAlphaMode::Mask;
  leaf->doubleSided = true;
  leaf->setFloat("alphaCutoff", 0.5f);
  leaf->setTexture("baseColorTexture",
                   materialTexture(picture(32, 32,
                                           [](int x, int y) {
                                             // The centre of texels 0 to 31 is 15.5. Texel (22,
                                             // 15) lies about 6.5 away and gets alpha 0, below the
                                             // cutoff of 0.5, while the middle and the corners
                                             // stay solid, which leaves a ring-shaped hole.
                                             const float d = std::hypot(x - 15.5f, y - 15.5f);
                                             const bool hole = d < 9.0f && d > 5.0f;
                                             return glm::vec4(1.0f, 1.0f, 1.0f, hole ? 0.0f : 1.0f);
                                           }),
                                   true));
  addModel(scene_, "Cutout", box({0.5f, 0.5f, 0.02f}), {leaf}, {0.05f, 0.75f, 0.1f});

  auto bumps = plainMaterial("bumps", {0.42f, 0.42f, 0.44f, 1.0f}, 0.0f, 0.35f);
  bumps->setTexture(
      "normalTexture",
      materialTexture(picture(64, 64,
                              [](int x, int y) {
                                // One wave spans 2 pi / 0.4, or about 16 texels, so some four
                                // ridges cross the picture.
                                const float s = std::sin(static_cast<float>(x) * 0.4f);
                                const glm::vec3 n = glm::normalize(glm::vec3(s * 0.6f, 0.0f, 1.0f));
                                (void)y;
                                // Packs components from -1..1 into 0..1: where the sine is 0 the
                                // normal (0, 0, 1) is stored as (0.5, 0.5, 1).
                                return glm::vec4(n * 0.5f + 0.5f, 1.0f);
                              }),
                      false));
  addModel(scene_, "Bumps", sphere(0.3f, 24, 32, /*tangents=*/false), {bumps}, {0.6f, 0.3f, 0.0f});

  auto flat = plainMaterial("unlit", {0.95f, 0.75f, 0.2f, 1.0f}, 0.0f, 1.0f);
  flat->unlit = true;
  addModel(scene_, "Unlit", sphere(0.12f, 12, 16), {flat}, {0.1f, 0.12f, -0.5f});
  expectGolden("model-textured");
}

// A model as the app gets it: GLB bytes through the glTF import, built below a holder, framed by
// its renderers' world bounds.
TEST_F(GoldenModelsTest, FurnitureLoadedFromAGlb) {
  GameObject& holder = scene_.createObject("Holder");
  // A plain component that serves only to run the import's routines.
  Component& runner = holder.addComponent<Component>();
  auto import = std::make_shared<GltfImport>(scene_);
  runToEnd(runner, import->load(testing::makeFurnitureModel(20000, 4, 128)));
  // Loading has to be confirmed before instantiating, since runToEnd only shows that the routine
  // ended.
  ASSERT_EQ(import->state(), GltfImport::State::Loaded) << import->error();
  GameObject& model = scene_.createObject("Model");
  runToEnd(runner, import->instantiateMainScene(model));
  ASSERT_TRUE(import->succeeded());
  import->dispose();  // the built model keeps what it shows

  Bounds bounds;
  for (const Renderer* renderer : rendererTree(model))
    bounds.encapsulate(renderer->worldBounds());
  // With no renderers below the model the bounds stay empty, and the camera distance computed from
  // them would mean nothing.
  ASSERT_FALSE(bounds.empty);
  // Half the diagonal is the radius of the sphere around the box, so the framing holds whatever
  // the model's proportions.
  const float radius = glm::length(bounds.size()) * 0.5f;
  const glm::vec3 centre = bounds.center();
  // The direction is normalized first, so the camera stands exactly 3.2 radii from the centre: a
  // radius of 0.5 gives 1.6.
  lookAt(scene_, centre + glm::normalize(glm::vec3(0.35f, 0.45f, -1.0f)) * radius * 3.2f, centre);
  expectGolden("model-glb");
}

}  // namespace
}  // namespace habitaro
