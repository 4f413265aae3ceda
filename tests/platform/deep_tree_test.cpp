// Trees far deeper than the call stack: a model file can nest its nodes as deep as it likes, and
// every walk over the scene (activation, layers, component search, copies, destruction, world
// poses, the 3D and UI passes, hit tests, dumps) must get through them. The sanitizer build has the
// least stack to spare, so these tests matter most there.

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "main/object_path.h"
#include "main/scene_dump.h"
#include "platform/gltf/gltf_import.h"
#include "platform/render/headless_renderer.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "render/render_test_scene.h"
#include "support/node_stress_models.h"
#include "support/offscreen_renderer.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

using namespace sample_models;

constexpr int kDepth = 100'000;
constexpr int kSide = 64;

// What happened to the Marker components, shared by a marker and its copies.
struct Events {
  int enables = 0;
  int disables = 0;
  int destroys = 0;
};

// Counts its callbacks and holds a handle to the top of its tree, which a copy must remap.
class Marker : public Component {
 public:
  explicit Marker(Events& counted) : events(&counted) {}
  Events* events;
  Ref<GameObject> top;
  void onEnable() override { ++events->enables; }
  void onDisable() override { ++events->disables; }
  void onDestroy() override { ++events->destroys; }
  void remapRefs(const EntityRemap& remap) override { top.remap(remap); }
};

// A chain of `depth` objects under `top` (which counts as the first), the last one returned.
GameObject& chainBelow(Scene& scene, GameObject& top, int depth) {
  GameObject* last = &top;
  for (int level = 1; level < depth; ++level)
    last = &scene.createObject("level " + std::to_string(level), last);
  return *last;
}

bool reddish(const Texture& pixels, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)) * 4;
  return pixels.rgba[i] > 200 && pixels.rgba[i + 1] < 70 && pixels.rgba[i + 2] < 70;
}

// A 3D chain: a red unlit box at the bottom, seen by a camera, drawn headless.
class DeepModelTest : public ::testing::Test {
 protected:
  DeepModelTest() {
    scene.screen().width = kSide;
    scene.screen().height = kSide;
    camera = &lookAt(scene, {0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}, 40.0f);
    top = &scene.createObject("model");
    leaf = &chainBelow(scene, *top, kDepth);
    auto material = plainMaterial("red", {1.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 1.0f);
    material->unlit = true;
    auto& renderer = leaf->addComponent<MeshRenderer>();
    renderer.mesh = box({1.0f, 1.0f, 1.0f});
    renderer.sharedMaterials = {material};
    marker = &leaf->addComponent<Marker>(events);
    marker->top.reset(top);
  }
  void SetUp() override {
    renderer = test_support::makeOffscreenRenderer();
    ASSERT_TRUE(renderer);
  }
  // Whether the box shows in the middle of a settled frame.
  bool boxShows() {
    const std::optional<Texture> pixels = test_support::renderSettledFrame(*renderer, scene);
    return pixels && reddish(*pixels, kSide / 2, kSide / 2);
  }

  Events events;
  Scene scene;
  Camera* camera = nullptr;
  GameObject* top = nullptr;
  GameObject* leaf = nullptr;
  Marker* marker = nullptr;
  std::unique_ptr<HeadlessRenderer> renderer;
};

TEST_F(DeepModelTest, DrawsMovesAndSwitchesOffTheBottomOfTheChain) {
  EXPECT_TRUE(boxShows());

  // A move of the top reaches the bottom's world pose, and the frame shows it.
  top->transform().setLocalPosition({5.0f, 0.0f, 0.0f});
  EXPECT_EQ(leaf->transform().position(), glm::vec3(5.0f, 0.0f, 0.0f));
  EXPECT_FALSE(boxShows());
  top->transform().setLocalPosition({0.0f, 0.0f, 0.0f});

  top->setActive(false);
  EXPECT_FALSE(leaf->activeInHierarchy());
  EXPECT_EQ(events.disables, 1);
  EXPECT_EQ(top->getComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(top->getComponentInChildren<Marker>(true), marker);
  EXPECT_FALSE(boxShows());
  top->setActive(true);
  EXPECT_EQ(events.enables, 2);
  EXPECT_EQ(top->getComponentInChildren<Marker>(), marker);

  // A layer the camera does not see, set from the top, hides the bottom.
  top->setLayerRecursively(7);
  EXPECT_EQ(leaf->layer(), 7);
  camera->cullingMask = ~(1u << 7);
  EXPECT_FALSE(boxShows());
  camera->cullingMask = ~0u;
  EXPECT_TRUE(boxShows());
}

TEST_F(DeepModelTest, CopiesAndDestroysTheWholeChain) {
  const std::size_t before = scene.objectCount();
  GameObject& copy = scene.instantiate(*top);
  EXPECT_EQ(scene.objectCount(), before + kDepth);
  auto* copied = copy.getComponentInChildren<Marker>();
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, marker);
  EXPECT_EQ(copied->top.get(), &copy);
  EXPECT_EQ(events.enables, 2);
  // Both chains draw.
  copy.transform().setLocalPosition({0.2f, 0.0f, 0.0f});
  EXPECT_TRUE(boxShows());

  Ref<GameObject> copyLeaf(&copied->gameObject());
  scene.destroyImmediate(copy);
  EXPECT_EQ(copyLeaf, nullptr);
  EXPECT_EQ(events.destroys, 1);
  EXPECT_EQ(scene.objectCount(), before);
  // Freed at the end of the frame.
  scene.runFrame();

  // Destroyed at the end of a frame, and the original with the scene at the end of the test.
  GameObject& second = scene.instantiate(*top);
  scene.destroy(second);
  scene.runFrame();
  EXPECT_EQ(events.destroys, 2);
  EXPECT_EQ(scene.objectCount(), before);
}

TEST_F(DeepModelTest, DumpsAndFindsObjectsAtTheBottom) {
  EXPECT_EQ(findDescendant(*top, "level 99999"), leaf);
  std::ostringstream dump;
  dumpObjectTree(*top, dump);
  const std::string text = dump.str();
  EXPECT_EQ(text.substr(0, 6), "model\n");
  // Indented up to a point, then the depth is written out instead.
  EXPECT_NE(text.find("\n" + std::string(128, ' ') + "level 64\n"), std::string::npos);
  EXPECT_NE(text.find("\n" + std::string(128, ' ') + "[depth 99999] level 99999\n"),
            std::string::npos);
}

// The same depth from a file, through the real loader and import, drawn, copied as a placement
// copies it, and destroyed.
TEST(DeepModelFileTest, LoadsBuildsDrawsCopiesAndDestroysTheChain) {
  Scene scene;
  scene.screen().width = kSide;
  scene.screen().height = kSide;
  lookAt(scene, {0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}, 40.0f);
  GameObject& holder = scene.createObject("holder");
  Component& runner = holder.addComponent<Component>();
  auto run = [&](Routine routine) {
    RoutineHandle handle = runner.startRoutine(std::move(routine));
    for (int frames = 0; handle.running() && frames < 100'000; ++frames) {
      scene.runFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return !handle.running();
  };
  GltfImport import(scene);
  ASSERT_TRUE(run(import.load(testing::makeDeepChainModel(kDepth))));
  ASSERT_EQ(import.state(), GltfImport::State::Loaded) << import.error();
  GameObject& model = scene.createObject("model", &holder);
  ASSERT_TRUE(run(import.instantiateMainScene(model)));
  ASSERT_TRUE(import.succeeded());
  int depth = 0;
  for (const GameObject* level = &model; level->childCount() == 1; level = &level->child(0))
    ++depth;
  EXPECT_EQ(depth, kDepth);

  auto renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  auto middleIsRed = [&] {
    const std::optional<Texture> pixels = test_support::renderSettledFrame(*renderer, scene);
    return pixels && reddish(*pixels, kSide / 2, kSide / 2);
  };
  EXPECT_TRUE(middleIsRed());

  GameObject& placed = scene.instantiate(model);
  scene.destroyImmediate(model);
  EXPECT_TRUE(middleIsRed());
  scene.destroyImmediate(placed);
  EXPECT_FALSE(middleIsRed());
}

// A UI chain: every level a rect filling its parent, a red button at the bottom.
class DeepUiTest : public render_test::RenderTest {
 protected:
  DeepUiTest() : RenderTest(kSide, kSide) {
    events = &scene.createObject("EventSystem").addComponent<EventSystem>();
    GameObject* last = canvasObject;
    for (int level = 1; level < kDepth; ++level) {
      last = &scene.createObject("level " + std::to_string(level), last);
      last->addComponent<RectTransform>().stretch();
    }
    leaf = &filled("leaf", {16, 16}, {32, 32}, render_test::kRed, last).gameObject();
  }
  EventSystem* events = nullptr;
  GameObject* leaf = nullptr;
};

TEST_F(DeepUiTest, DrawsLaysOutAndHitsTheBottomOfTheChain) {
  frame();
  expectPixels({{{32, 32}, {255, 0, 0, 255}}, {{4, 4}, render_test::kBlack}});
  const Rect rect = leaf->getComponent<RectTransform>()->screenRect();
  EXPECT_EQ(rect.min, glm::vec2(16.0f, 16.0f));
  EXPECT_EQ(rect.max, glm::vec2(48.0f, 48.0f));
  EXPECT_EQ(events->hitTest({32, 32}), leaf);
  EXPECT_NE(events->hitTest({4, 4}), leaf);
}

}  // namespace
}  // namespace habitaro
