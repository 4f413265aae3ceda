#include "platform/render/pbr/contact_shadows.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/headless_renderer.h"
#include "platform/render/pbr/world_renderer.h"
#include "platform/scene.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh_renderer.h"
#include "support/offscreen_renderer.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

using namespace sample_models;

constexpr int kSide = 96;

// A grey floor seen from straight above, 3 m up (a pixel is about 2.3 cm of floor), drawn by the
// 3D pass. Models are built of boxes; a "ghost" material is discarded everywhere, so that a model
// made of it shows nothing but its shadow.
class ContactShadowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.screen().width = kSide;
    scene.screen().height = kSide;
    renderer = test_support::makeOffscreenRenderer(settings);
    ASSERT_TRUE(renderer);
    camera = &lookAt(scene, {0.0f, 3.0f, -0.01f}, {0.0f, 0.0f, 0.0f}, 40.0f);
    addModel(scene, "Floor", box({6.0f, 0.02f, 6.0f}), {flat({0.6f, 0.6f, 0.6f, 1.0f})},
             {0.0f, -0.01f, 0.0f})
        .castShadows = false;
  }

  static std::shared_ptr<Material> flat(glm::vec4 color) {
    auto material = plainMaterial("flat", color, 0.0f, 1.0f);
    material->unlit = true;
    return material;
  }
  static std::shared_ptr<Material> ghost() {
    auto material = flat({1.0f, 1.0f, 1.0f, 0.0f});
    material->alphaMode = MaterialAlphaMode::Mask;
    return material;
  }
  // A model: an object with a collider (its renderers share one shadow) and a box for each part,
  // given by its lowest corner and its size.
  GameObject& model(const std::string& name, glm::vec3 position,
                    std::initializer_list<std::pair<glm::vec3, glm::vec3>> parts,
                    std::shared_ptr<Material> material) {
    GameObject& object = scene.createObject(name);
    object.transform().setLocalPosition(position);
    object.addComponent<BoxCollider>();
    for (const auto& [lowest, size] : parts)
      addModel(scene, name + " part", box(size), {material}, lowest + size * 0.5f, &object);
    return object;
  }

  const WorldStats& frame() {
    renderer->render(scene);
    pixels = renderer->readPixels();
    EXPECT_TRUE(pixels.has_value());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return renderer->frame().worldStats();
  }
  // Frames until every mesh is on the GPU, then one more.
  const WorldStats& settledFrame() {
    for (int i = 0; i < 5 && frame().waitingRenderers > 0; ++i) {
    }
    return frame();
  }
  // The brightness (red + green + blue) of the pixel over a point of the world.
  int greyAt(glm::vec3 world) const { return greyAt(pixelOf(world)); }
  int greyAt(glm::ivec2 pixel) const {
    const std::size_t i = (static_cast<std::size_t>(pixel.y) * kSide + pixel.x) * 4;
    return pixels->rgba[i] + pixels->rgba[i + 1] + pixels->rgba[i + 2];
  }
  glm::ivec2 pixelOf(glm::vec3 world) const {
    const glm::vec4 clip =
        camera->projectionMatrix(kSide, kSide) * camera->viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return glm::ivec2((ndc * 0.5f + 0.5f) * static_cast<float>(kSide));
  }
  int bareFloor() const { return greyAt(glm::ivec2(2, 2)); }

  FrameRendererSettings settings;
  Scene scene;
  std::unique_ptr<HeadlessRenderer> renderer;
  Camera* camera = nullptr;
  std::optional<Texture> pixels;
};

TEST_F(ContactShadowsTest, AnArcLampIsDarkestUnderItsBaseAndLeavesNoMarkUnderItsShade) {
  // A base on the floor at x = -0.6, a stem up to 1.5 m, an arm over to x = +0.6 and a shade
  // hanging from it 1.2 m over the floor.
  model("Lamp", {0.0f, 0.0f, 0.0f},
        {{{-0.75f, 0.0f, -0.15f}, {0.3f, 0.03f, 0.3f}},
         {{-0.615f, 0.03f, -0.015f}, {0.03f, 1.5f, 0.03f}},
         {{-0.6f, 1.5f, -0.015f}, {1.2f, 0.03f, 0.03f}},
         {{0.4f, 1.2f, -0.2f}, {0.4f, 0.3f, 0.4f}}},
        ghost());
  settledFrame();
  const int bare = bareFloor();

  glm::ivec2 darkest{0, 0};
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if (greyAt(glm::ivec2(x, y)) < greyAt(darkest)) darkest = {x, y};
    }
  }
  EXPECT_LT(greyAt(darkest), bare * 0.6) << "a contact shadow under the base";
  const glm::ivec2 baseLow = pixelOf({-0.75f, 0.0f, -0.15f});
  const glm::ivec2 baseHigh = pixelOf({-0.45f, 0.0f, 0.15f});
  EXPECT_GE(darkest.x, std::min(baseLow.x, baseHigh.x));
  EXPECT_LE(darkest.x, std::max(baseLow.x, baseHigh.x));
  EXPECT_GE(darkest.y, std::min(baseLow.y, baseHigh.y));
  EXPECT_LE(darkest.y, std::max(baseLow.y, baseHigh.y));
  EXPECT_NEAR(greyAt(glm::vec3(0.6f, 0.0f, 0.0f)), bare, 1) << "under the shade";
  EXPECT_NEAR(greyAt(glm::vec3(0.0f, 0.0f, 0.0f)), bare, 1) << "under the arm";
}

TEST_F(ContactShadowsTest, TheShadowFadesAsTheModelRisesOffItsFloor) {
  // A 40 cm cube over the floor it stands on (ContactShadowFloor), lifted higher and higher.
  GameObject& cube = model("Cube", {}, {{{-0.2f, 0.0f, -0.2f}, {0.4f, 0.4f, 0.4f}}}, ghost());
  cube.addComponent<ContactShadowFloor>().y = 0.0f;
  const glm::vec3 under(0.0f, 0.0f, 0.0f);
  int last = 0;
  for (const float lift : {0.0f, 0.05f, 0.15f}) {
    cube.transform().setLocalPosition({0.0f, lift, 0.0f});
    settledFrame();
    EXPECT_GT(greyAt(under), last) << "lifted " << lift << " m";
    EXPECT_LT(greyAt(under), bareFloor() - 10) << "lifted " << lift << " m";
    last = greyAt(under);
  }
  // Higher than half its height over the floor, it leaves no mark.
  cube.transform().setLocalPosition({0.0f, 0.5f, 0.0f});
  settledFrame();
  EXPECT_NEAR(greyAt(under), bareFloor(), 1);
}

TEST_F(ContactShadowsTest, AShadowNeverDarkensItsOwnModelButFallsOnTheOnesBelow) {
  const auto red = flat({0.8f, 0.1f, 0.1f, 1.0f});
  // A rug lying flat: its own shadow shows round it, never over it.
  model("Rug", {-0.6f, 0.0f, 0.0f}, {{{-0.4f, 0.0f, -0.4f}, {0.8f, 0.005f, 0.8f}}}, red);
  // A low table, and an (unseen) box standing on it, whose shadow falls on the table's top.
  model("Table", {0.6f, 0.0f, 0.0f}, {{{-0.3f, 0.0f, -0.3f}, {0.6f, 0.3f, 0.6f}}}, red);
  model("Box", {0.6f, 0.3f, 0.0f}, {{{-0.1f, 0.0f, -0.1f}, {0.2f, 0.2f, 0.2f}}}, ghost());
  settledFrame();

  const int rugMiddle = greyAt(glm::vec3(-0.6f, 0.005f, 0.0f));
  const int rugCorner = greyAt(glm::vec3(-0.95f, 0.005f, 0.35f));
  const int tableCorner = greyAt(glm::vec3(0.35f, 0.3f, 0.25f));
  // Sums of three channels, each dithered by up to one step.
  EXPECT_NEAR(rugMiddle, rugCorner, 3) << "the rug is not shaded by its own shadow";
  EXPECT_LT(greyAt(glm::vec3(-1.015f, 0.0f, 0.0f)), bareFloor() - 30) << "the floor by the rug";
  EXPECT_NEAR(tableCorner, rugCorner, 3) << "the table's own shadow leaves its top alone";
  EXPECT_LT(greyAt(glm::vec3(0.6f, 0.3f, 0.0f)), tableCorner - 3) << "the box's shadow on it";
}

TEST_F(ContactShadowsTest, AShadowIsMadeAnewOnlyWhenTheModelChangesOverItsFloor) {
  // A bench 80 cm long along x.
  GameObject& bench = model("Bench", {}, {{{-0.4f, 0.0f, -0.1f}, {0.8f, 0.45f, 0.2f}}},
                            flat({0.3f, 0.3f, 0.8f, 1.0f}));
  int made = 0;
  for (int i = 0; i < 5; ++i)
    made += frame().shadowsMade;
  EXPECT_EQ(made, 1);
  Transform& eye = camera->gameObject().transform();
  Transform& pose = bench.transform();
  const glm::vec3 place(0.37f, 0.0f, -0.21f);
  const glm::quat quarterTurn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
  struct Step {
    const char* what;
    std::function<void()> change;
    int made;
  };
  const Step steps[] = {
      {"nothing", [] {}, 0},
      {"the camera moves",
       [&] {
         eye.setLocalPosition({0.3f, 2.8f, -0.4f});
       },
       0},
      {"the model moves over its floor", [&] { pose.setLocalPosition(place); }, 0},
      {"the model turns about the vertical", [&] { pose.setLocalRotation(quarterTurn); }, 0},
      {"the model is lifted with its own floor",
       [&] { pose.setLocalPosition(place + glm::vec3(0.0f, 0.1f, 0.0f)); }, 0},
      {"the model is lifted off the floor it stands on",
       [&] { bench.addComponent<ContactShadowFloor>().y = 0.0f; }, 0},
      {"the model tips over",
       [&] { pose.setLocalRotation(quarterTurn * glm::angleAxis(0.3f, glm::vec3(1, 0, 0))); }, 1},
      {"another model comes",
       [&] {
         model("Stool", {-0.6f, 0.0f, 0.0f}, {{{-0.1f, 0.0f, -0.1f}, {0.2f, 0.3f, 0.2f}}},
               flat({0.3f, 0.8f, 0.3f, 1.0f}));
       },
       1},
      {"a part's mesh changes",
       [&] {
         bench.child(0).getComponent<MeshRenderer>()->mesh = box({0.8f, 0.2f, 0.2f});
       },
       1},
  };
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(frame().shadowsMade, step.made) << step.what;
    if (std::string(step.what) == "the model turns about the vertical") {
      // The kept picture moved and turned with the bench: dark by its ends, now along z, and
      // bare where its ends were.
      EXPECT_LT(greyAt(place + glm::vec3(0.0f, 0.0f, 0.42f)), bareFloor() - 30);
      EXPECT_LT(greyAt(place - glm::vec3(0.0f, 0.0f, 0.42f)), bareFloor() - 30);
      EXPECT_GT(greyAt(place + glm::vec3(0.42f, 0.0f, 0.0f)), bareFloor() - 10);
      EXPECT_NEAR(greyAt(glm::vec3(-0.42f, 0.0f, 0.0f)), bareFloor(), 1) << "where it was";
    }
  }
}

class ContactShadowsReuseTest : public ContactShadowsTest {
 protected:
  void SetUp() override {
    settings.world.reuseUnchangedFrames = true;
    ContactShadowsTest::SetUp();
  }
};

TEST_F(ContactShadowsReuseTest, AFrameIsShownAgainOnlyWhileTheShadowsFloorStays) {
  GameObject& cube = model("Cube", {}, {{{-0.2f, 0.0f, -0.2f}, {0.4f, 0.4f, 0.4f}}}, ghost());
  auto& floor = cube.addComponent<ContactShadowFloor>();
  settledFrame();
  ASSERT_TRUE(frame().reused);
  const glm::vec3 under(0.0f, 0.0f, 0.0f);
  EXPECT_LT(greyAt(under), bareFloor() - 30);
  // Lowered under the visible floor, the shadow is hidden by it.
  floor.y = -0.05f;
  EXPECT_FALSE(frame().reused);
  EXPECT_NEAR(greyAt(under), bareFloor(), 1);
  EXPECT_TRUE(frame().reused);
  floor.setEnabled(false);
  EXPECT_FALSE(frame().reused);
  EXPECT_LT(greyAt(under), bareFloor() - 30);
}

}  // namespace
}  // namespace habitaro
