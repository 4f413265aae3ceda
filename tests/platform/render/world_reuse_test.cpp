/*
 * Checks that a renderer told to reuse unchanged 3D frames skips drawing while the scene stays the
 * same, and draws again once something in it changes. The fixture renders a small scene until it
 * has settled; the tests then alter the camera, the ball or its material and render through
 * frame(). That helper keeps the picture it read back and returns the statistics, so a test can
 * hold what the renderer reports against what the target shows. Whether a frame is reused depends
 * on the one before it, so the order and number of frame() calls matter.
 */
#include <GLES3/gl3.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/render/headless_renderer.h"
#include "platform/render/pbr/world_renderer.h"
#include "platform/scene.h"
#include "support/offscreen_renderer.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

using namespace sample_models;

constexpr int kSide = 64;

// A red ball before a camera, drawn by a renderer that shows unchanged 3D frames again.
class WorldReuseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene.screen().width = kSide;
    scene.screen().height = kSide;
    FrameRendererSettings settings;
    // Neither this blue nor the camera's black holds any red, so a high red value at the centre
    // comes from the ball.
    settings.clear.color = {0.0f, 0.0f, 1.0f, 1.0f};
    settings.world.reuseUnchangedFrames = true;
    renderer = test_support::makeOffscreenRenderer(settings);
    ASSERT_TRUE(renderer);
    cam = &lookAt(scene, {0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}, 40.0f);
    cam->clearColor = {0.0f, 0.0f, 0.0f, 1.0f};
    ball = &addModel(scene, "Ball", sphere(0.5f, 12, 12), {flat({1, 0, 0, 1})}, {});
    // Uploads, then the first whole frame.
    for (int i = 0; i < 4 && frame().waitingRenderers > 0; ++i) {
    }
    frame();
  }

  static std::shared_ptr<Material> flat(glm::vec4 color) {
    auto material = plainMaterial("flat", color, 0.0f, 1.0f);
    // Without lighting the given colour decides the pixel, which lets fixed thresholds tell red
    // from green.
    material->unlit = true;
    return material;
  }
  WorldStats frame() {
    renderer->render(scene);
    pixels = renderer->readPixels();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return renderer->frame().worldStats();
  }
  glm::ivec3 centre() const {
    // Four bytes a pixel, rows of kSide pixels: (32 * 64 + 32) * 4 = 8320 is the red byte.
    const std::size_t i = (static_cast<std::size_t>(kSide / 2) * kSide + kSide / 2) * 4;
    return {pixels->rgba[i], pixels->rgba[i + 1], pixels->rgba[i + 2]};
  }

  Scene scene;
  // Declared after the scene, so it is destroyed before it.
  std::unique_ptr<HeadlessRenderer> renderer;
  std::optional<Texture> pixels;
  Camera* cam = nullptr;
  MeshRenderer* ball = nullptr;
};

TEST_F(WorldReuseTest, AnUnchangedFrameShowsTheLastPicturesWithoutDrawing) {
  for (const Camera::Clear clear : {Camera::Clear::Color, Camera::Clear::DepthOnly}) {
    SCOPED_TRACE(static_cast<int>(clear));
    cam->clear = clear;
    // The set-up frames cleared to the colour already.
    EXPECT_EQ(frame().reused, clear == Camera::Clear::Color);
    for (int i = 0; i < 3; ++i) {
      const WorldStats stats = frame();
      EXPECT_TRUE(stats.reused);
      EXPECT_EQ(stats.renderersDrawn, 0);
      EXPECT_EQ(stats.triangles, 0u);
      EXPECT_EQ(stats.cameras, 1);
      // Still on the target although nothing was drawn into it this frame.
      EXPECT_GT(centre().r, 200);
      EXPECT_LT(centre().g, 60);
    }
  }
}

TEST_F(WorldReuseTest, EachKindOfChangeIsDrawn) {
  struct Change {
    std::string name;
    std::function<void()> apply;
    bool ballRed;  // what the centre shows afterwards
  };
  const std::vector<Change> changes = {
      {"object moved",
       [&] {
         ball->gameObject().transform().setLocalPosition({0.05f, 0.0f, 0.0f});
       },
       true},
      {"material value",
       [&] {
         ball->sharedMaterials[0]->setColor("baseColorFactor", {0, 1, 0, 1});
       },
       false},
      {"material replaced",
       [&] {
         ball->sharedMaterials[0] = flat({1, 0, 0, 1});
       },
       true},
      {"camera lens", [&] { cam->fieldOfView = 30.0f; }, true},
      {"camera turned",
       [&] {
         // 0.6 rad is about 34 degrees, more than half of the 30 degree lens set by the entry
         // before, so the ball leaves the centre.
         cam->gameObject().transform().setLocalRotation(
             glm::angleAxis(0.6f, glm::vec3(0.0f, 1.0f, 0.0f)));
       },
       false},
      {"camera turned back",
       [&] { cam->gameObject().transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f)); },
       true},
      {"object switched off", [&] { ball->gameObject().setActive(false); }, false},
      {"object switched on", [&] { ball->gameObject().setActive(true); }, true},
      {"renderer disabled", [&] { ball->setEnabled(false); }, false},
      {"renderer enabled", [&] { ball->setEnabled(true); }, true},
      {"model added",
       [&] {
         addModel(scene, "Front", sphere(0.2f, 8, 8), {flat({0, 1, 0, 1})}, {0, 0, -1.5f});
       },
       false},
  };
  // The changes build up on one scene, so their order matters: the green material stays until it
  // is replaced, and the new model covers a ball that is red again.
  for (const Change& change : changes) {
    SCOPED_TRACE(change.name);
    ASSERT_TRUE(frame().reused) << "settled before the change";
    change.apply();
    // A new model may take a frame or two to reach the GPU; it is drawn as soon as it is there.
    WorldStats stats = frame();
    EXPECT_FALSE(stats.reused);
    for (int i = 0; i < 4 && stats.waitingRenderers > 0; ++i)
      stats = frame();
    EXPECT_EQ(centre().r > 200, change.ballRed);
  }
}

TEST_F(WorldReuseTest, SomethingMovingIsDrawnEveryFrame) {
  for (int i = 1; i <= 6; ++i) {
    // Counting from 1 makes the first position differ from the one set up; an offset of 0 would be
    // an unchanged frame.
    ball->gameObject().transform().setLocalPosition({0.0f, 0.01f * static_cast<float>(i), 0.0f});
    EXPECT_FALSE(frame().reused) << "frame " << i;
  }
  EXPECT_TRUE(frame().reused) << "it stopped";
}

TEST_F(WorldReuseTest, AFrameWithoutCamerasLetsTheNextOneDrawAnew) {
  cam->gameObject().setActive(false);
  EXPECT_EQ(frame().cameras, 0);
  cam->gameObject().setActive(true);
  // The scene again equals the last one drawn, so comparing it with that one alone would wrongly
  // reuse a picture.
  EXPECT_FALSE(frame().reused);
  EXPECT_GT(centre().r, 200);
}

}  // namespace
}  // namespace habitaro
