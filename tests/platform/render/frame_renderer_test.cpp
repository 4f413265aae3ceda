#include "platform/render/frame_renderer.h"

#include <GLES3/gl3.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/world/camera.h"
#include "render_test_scene.h"

namespace habitaro {
namespace {

using render_test::kGreen;
using render_test::kRed;
using render_test::makeTexture;
using render_test::near;
using render_test::Rgba;

// The window's way of drawing: each frame through renderFrameIfChanged, noting whether it drew.
class UnchangedFrameTest : public render_test::RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    scene.setRenderer([this](Scene& drawn) {
      OffscreenTarget& target = renderer->target();
      target.resize(drawn.screen().width, drawn.screen().height);
      this->drawn = renderer->frame().renderFrameIfChanged(
          drawn, {target.framebuffer(), target.width(), target.height()}, worldOnly);
    });
  }

  // Paints the whole target blue behind the renderer's back: a frame that draws nothing leaves it.
  void paintBlue() {
    glBindFramebuffer(GL_FRAMEBUFFER, renderer->target().framebuffer());
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
  }

  bool drawn = false;
  FrameRenderer::WorldOnlyChange worldOnly = FrameRenderer::WorldOnlyChange::Draw;
};

std::shared_ptr<const Texture> plain(Rgba colour) {
  return makeTexture(8, 8, [colour](int, int) { return colour; });
}

TEST_F(UnchangedFrameTest, DrawsOnlyFramesThatChangeWhatIsShown) {
  Image& rect = filled("Rect", {20, 20}, {100, 60}, kRed);
  Text& caption = label("Caption", {150, 20}, {200, 60}, "Sofa");
  auto& picture = box("Picture", {20, 150}, {80, 80}).gameObject().addComponent<RawImage>();
  picture.texture = plain({255, 255, 0, 255});
  GameObject* cameraObject = nullptr;

  frame();
  EXPECT_TRUE(drawn);
  paintBlue();
  frame();
  EXPECT_FALSE(drawn);
  EXPECT_TRUE(near(at(50, 50), {0, 0, 255, 255}));  // nothing was drawn over it

  struct Case {
    std::string change;
    std::function<void()> apply;
  };
  const std::vector<Case> cases = {
      {"a colour", [&] { rect.color = kGreen; }},
      {"a text", [&] { caption.text = "Sofa bed"; }},
      // The same place, size and colour: only the pixels under the texture coordinates differ.
      {"a new picture of the same size",
       [&] {
         picture.texture = plain({0, 255, 255, 255});
       }},
      {"the screen size", [&] { scene.screen().width = 420; }},
      {"the window uncovered", [&] { renderer->frame().invalidate(); }},
      {"the clear colour",
       [&] {
         renderer->frame().clear().color = {0.2f, 0.2f, 0.2f, 1.0f};
       }},
      {"a camera switched on",
       [&] {
         cameraObject = &scene.createObject("Camera");
         cameraObject->addComponent<Camera>();
       }},
      {"the camera gone", [&] { cameraObject->setActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    c.apply();
    frame();
    EXPECT_TRUE(drawn);
    frame();
    // A camera's 3D view may move without a trace in the UI: its frames are always drawn.
    EXPECT_EQ(drawn, cameraObject && cameraObject->activeSelf());
  }
  paintBlue();
  frame();
  EXPECT_FALSE(drawn);
  EXPECT_TRUE(near(at(50, 50), {0, 0, 255, 255}));
}

// With the 3D view's pictures reused, a frame whose cameras see nothing new is judged by its UI
// alone, and drawn as soon as either changes.
class ReusedWorldFrameTest : public UnchangedFrameTest {
 protected:
  void SetUp() override {
    settings.world.reuseUnchangedFrames = true;
    UnchangedFrameTest::SetUp();
  }
};

TEST_F(ReusedWorldFrameTest, ACameraFrameIsSkippedOnlyWhileNeitherTheUiNorThe3DChanges) {
  Image& rect = filled("Rect", {20, 20}, {100, 60}, kRed);
  GameObject& cameraObject = scene.createObject("Camera");
  Camera& camera = cameraObject.addComponent<Camera>();
  camera.clear = Camera::Clear::DepthOnly;  // the UI's clear shows through
  frame();
  EXPECT_TRUE(drawn);
  paintBlue();
  frame();
  EXPECT_FALSE(drawn);
  EXPECT_TRUE(near(at(50, 50), {0, 0, 255, 255}));

  struct Case {
    std::string change;
    std::function<void()> apply;
    bool worldReused;  // the 3D pass showed its last pictures again
  };
  const std::vector<Case> cases = {
      {"the UI", [&] { rect.color = kGreen; }, true},
      {"the camera moved",
       [&] {
         cameraObject.transform().setLocalPosition({0, 0, -1});
       },
       false},
      {"the camera's lens", [&] { camera.fieldOfView = 20.0f; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    paintBlue();
    c.apply();
    frame();
    EXPECT_TRUE(drawn);
    EXPECT_EQ(renderer->frame().worldStats().reused, c.worldReused);
    EXPECT_TRUE(near(at(50, 50), {0, 255, 0, 255}));  // the whole frame, over the blue
    frame();
    EXPECT_FALSE(drawn);
  }
}

// A host that keeps 3D-only changes to a lower rate holds them back; they are drawn by the next
// frame that does not hold, and a UI change is drawn at once, held or not.
TEST_F(ReusedWorldFrameTest, HeldFramesOfA3DChangeAloneAreDrawnByTheNextFrameThatDoesNotHold) {
  Image& rect = filled("Rect", {20, 20}, {100, 60}, kRed);
  GameObject& cameraObject = scene.createObject("Camera");
  cameraObject.addComponent<Camera>().clear = Camera::Clear::DepthOnly;
  frame();
  ASSERT_TRUE(drawn);

  worldOnly = FrameRenderer::WorldOnlyChange::Hold;
  paintBlue();
  cameraObject.transform().setLocalPosition({0, 0, -1});
  frame();
  EXPECT_FALSE(drawn);
  EXPECT_TRUE(near(at(50, 50), {0, 0, 255, 255}));  // nothing was drawn over it
  cameraObject.transform().setLocalPosition({0, 0, -2});
  frame();
  EXPECT_FALSE(drawn);

  // The UI changed as well: drawn at once, with the 3D view where it is now.
  rect.color = kGreen;
  frame();
  EXPECT_TRUE(drawn);
  EXPECT_FALSE(renderer->frame().worldStats().reused);
  EXPECT_TRUE(near(at(50, 50), {0, 255, 0, 255}));

  cameraObject.transform().setLocalPosition({0, 0, -3});
  frame();
  EXPECT_FALSE(drawn);
  // The move that was held is drawn by the next frame that does not hold, though nothing moved
  // since; then nothing is left to draw.
  worldOnly = FrameRenderer::WorldOnlyChange::Draw;
  paintBlue();
  frame();
  EXPECT_TRUE(drawn);
  EXPECT_FALSE(renderer->frame().worldStats().reused);
  EXPECT_TRUE(near(at(50, 50), {0, 255, 0, 255}));
  frame();
  EXPECT_FALSE(drawn);
}

}  // namespace
}  // namespace habitaro
