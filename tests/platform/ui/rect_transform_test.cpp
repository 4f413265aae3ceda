/*
 * Checks how rectangles are worked out from anchors, pivot, offset, size and scale, and how the
 * canvas maps them to screen pixels. Most tests place a rect under the canvas or a parent box,
 * then compare its corners with numbers worked out by hand. The canvas tests change the screen's
 * size between checks and expect the next query to follow without a frame being run. The last test
 * covers the lookup of an object's rect, whose answer has to stay right while components are added
 * and destroyed.
 */
#include "platform/ui/rect_transform.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/canvas.h"
#include "ui_test_scene.h"

namespace habitaro {
namespace {

using ui_test::UiTest;

// Compares corners, not a position and a size; y grows upwards, so max.y is the top edge. The
// tolerance absorbs float rounding.
void expectRect(const Rect& actual, glm::vec2 min, glm::vec2 max) {
  EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
  EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
  EXPECT_NEAR(actual.max.x, max.x, 1e-3f);
  EXPECT_NEAR(actual.max.y, max.y, 1e-3f);
}

struct RectCase {
  const char* name;
  glm::vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  glm::vec2 expectedMin, expectedMax;
};

// The parent spans (100, 200)..(500, 800) on the canvas.
TEST_F(UiTest, RectFollowsAnchorsPivotAndSizeInsideTheParent) {
  GameObject& parent = box("Parent", {100, 200}, {400, 600}).gameObject();
  const std::vector<RectCase> cases = {
      {"centred default",
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0.5f, 0.5f},
       {0, 0},
       {100, 100},
       {250, 450},
       {350, 550}},
      {"stretched with margins",
       {0, 0},
       {1, 1},
       {0.5f, 0.5f},
       {5, 0},
       {-20, -40},
       {115, 220},
       {495, 780}},
      {"top-left corner", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {200, 50}, {110, 730}, {310, 780}},
      {"left half, pivot bottom-right",
       {0, 0.5f},
       {0.5f, 0.5f},
       {1, 0},
       {0, 0},
       {0, 30},
       {100, 500},
       {300, 530}},
      {"bottom-right anchor, offset",
       {1, 0},
       {1, 0},
       {0.5f, 0.5f},
       {-50, 60},
       {100, 20},
       {400, 250},
       {500, 270}},
  };
  // The size is sizeDelta plus the part of the parent between the anchors, and the pivot sits at
  // the same fraction of that part, moved by anchoredPosition. For "stretched with margins" the
  // width is 400 - 20 = 380 and the pivot's x is 100 + 0.5 * 400 + 5 = 305, so x runs from 305 -
  // 190 = 115 to 495.
  for (const RectCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto& rect = scene.createObject(c.name, &parent).addComponent<RectTransform>();
    rect.anchorMin = c.anchorMin;
    rect.anchorMax = c.anchorMax;
    rect.pivot = c.pivot;
    rect.anchoredPosition = c.anchoredPosition;
    rect.sizeDelta = c.sizeDelta;
    expectRect(rect.canvasRect(), c.expectedMin, c.expectedMax);
    EXPECT_NEAR(rect.size().x, c.expectedMax.x - c.expectedMin.x, 1e-3f);
    EXPECT_NEAR(rect.size().y, c.expectedMax.y - c.expectedMin.y, 1e-3f);
  }
}

TEST_F(UiTest, LocalScaleScalesTheRectAndItsChildrenAboutThePivot) {
  auto& scaled = scene.createObject("Scaled", canvasObject).addComponent<RectTransform>();
  scaled.gameObject().transform().setLocalScale({2.0f, 0.5f, 1.0f});
  // The default rect is 100x100 about the canvas centre (540, 960). Scaled by (2, 0.5) it reaches
  // 100 to each side and 25 up and down.
  expectRect(scaled.canvasRect(), {440, 935}, {640, 985});

  auto& child = scene.createObject("Child", &scaled.gameObject()).addComponent<RectTransform>();
  child.stretch();
  child.anchoredPosition = {10, 0};  // ten of the parent's units: twenty canvas units
  expectRect(child.canvasRect(), {460, 935}, {660, 985});
  // size() is in the rect's own units, so the parent's scale does not show in it.
  EXPECT_EQ(child.size(), glm::vec2(100, 100));
}

TEST_F(UiTest, SizeHelpersHoldForAnyAnchors) {
  GameObject& parent = box("Parent", {100, 200}, {400, 600}).gameObject();
  auto& rect = scene.createObject("Rect", &parent).addComponent<RectTransform>();
  rect.anchorMin = {0.25f, 0.0f};
  rect.anchorMax = {0.75f, 1.0f};
  // The anchors already span 200x600 of the parent, so sizeDelta has to come out as (-150, -530)
  // to give 50x70.
  rect.setSize({50, 70});
  EXPECT_NEAR(rect.size().x, 50, 1e-3f);
  EXPECT_NEAR(rect.size().y, 70, 1e-3f);
  rect.setHeight(90);
  EXPECT_NEAR(rect.size().x, 50, 1e-3f);
  EXPECT_NEAR(rect.size().y, 90, 1e-3f);

  rect.pivot = {0.2f, 0.9f};
  // The insets are left, right, top, bottom: x from 100 + 10 to 500 - 20, y from 200 + 40 to 800 -
  // 30. The off-centre pivot must not shift them.
  rect.setInsetFromEdges(10, 20, 30, 40);
  expectRect(rect.canvasRect(), {110, 240}, {480, 770});

  rect.stretch();
  expectRect(rect.canvasRect(), {100, 200}, {500, 800});
}

TEST_F(UiTest, CanvasScalesWithTheScreenBlendingWidthAndHeight) {
  struct ScreenCase {
    int width, height;
    float match;
    float expectedScale;
  };
  const std::vector<ScreenCase> cases = {
      {1080, 1920, 0.5f, 1.0f},
      {540, 960, 0.5f, 0.5f},
      {2160, 1920, 0.0f, 2.0f},
      {2160, 1920, 1.0f, 1.0f},
      {2160, 1920, 0.5f, std::sqrt(2.0f)},
      {720, 1280, 0.5f, 2.0f / 3.0f},
  };
  // The scale is (width / 1080)^(1 - match) * (height / 1920)^match. For 2160x1920 at 0.5 that is
  // the square root of 2 * 1, about 1.414, where a plain average of the two ratios would give 1.5.
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " match " << c.match);
    scene.screen().width = c.width;
    scene.screen().height = c.height;
    canvas->matchWidthOrHeight = c.match;
    EXPECT_NEAR(canvas->scaleFactor(), c.expectedScale, 1e-5f);
    EXPECT_NEAR(canvas->size().x, c.width / c.expectedScale, 1e-2f);
    EXPECT_NEAR(canvas->size().y, c.height / c.expectedScale, 1e-2f);
  }
}

TEST_F(UiTest, ScreenRectIsTheCanvasRectInPixels) {
  scene.screen().width = 540;
  scene.screen().height = 960;
  RectTransform& rect = box("Box", {100, 200}, {300, 400});
  expectRect(rect.canvasRect(), {100, 200}, {400, 600});
  // Half the reference size in both directions makes the scale 0.5, so canvas units halve into
  // pixels and screenToCanvas doubles them back.
  expectRect(rect.screenRect(), {50, 100}, {200, 300});
  EXPECT_EQ(canvas->screenToCanvas({50, 100}), glm::vec2(100, 200));

  // A stretched child of the canvas covers the whole screen, whatever the screen's shape.
  scene.screen().width = 1600;
  auto& full = scene.createObject("Full", canvasObject).addComponent<RectTransform>();
  full.stretch();
  expectRect(full.screenRect(), {0, 0}, {1600, 960});
}

TEST_F(UiTest, PortraitColumnKeepsTheReferenceShapeCentredOnWideScreens) {
  struct ScreenCase {
    int width, height;
    Rect area;  // screen pixels
  };
  const std::vector<ScreenCase> cases = {
      {1080, 1920, {{0, 0}, {1080, 1920}}},    // the reference itself
      {540, 960, {{0, 0}, {540, 960}}},        // the same shape, smaller
      {1080, 2400, {{0, 0}, {1080, 2400}}},    // taller than the reference: whole, as before
      {600, 1920, {{0, 0}, {600, 1920}}},      // narrower
      {1000, 700, {{303, 0}, {697, 700}}},     // a landscape window: 394 px wide in the middle
      {2560, 1440, {{875, 0}, {1685, 1440}}},  // a wide monitor
      {1000, 1000, {{218, 0}, {781, 1000}}},   // 562.5 px rounds up; the odd pixel goes right
  };
  canvas->fit = ScreenFit::PortraitColumn;
  RectTransform& full = box("Full", {0, 0}, {0, 0});
  full.stretch();
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height);
    scene.screen().width = c.width;
    scene.screen().height = c.height;
    // Compared exactly, because the column's edges lie on whole pixels. For 1000x700 the width is
    // 700 * 1080 / 1920 = 393.75, rounded to 394, which leaves 303 on either side.
    EXPECT_EQ(canvas->screenArea(), c.area);
    // The layout sees the reference's shape at most, and fills exactly the area.
    EXPECT_LE(canvas->size().x / canvas->size().y, 1080.0f / 1920.0f + 1e-3f);
    expectRect(full.screenRect(), c.area.min, c.area.max);
    // Points go in and out through the column's corner.
    EXPECT_EQ(canvas->canvasToScreen(glm::vec2(0.0f)), c.area.min);
    const glm::vec2 middle = c.area.center();
    // Going to the canvas and back must return the same point, so both directions have to use the
    // same corner and scale.
    EXPECT_NEAR(glm::distance(canvas->canvasToScreen(canvas->screenToCanvas(middle)), middle), 0,
                1e-3f);
  }
}

TEST_F(UiTest, TheRectOfAnObjectIsFoundAgainOnceTheOneFoundIsDestroyed) {
  // rectTransformOf keeps what it found; a destroyed rect must not be handed out after.
  GameObject& object = scene.createObject("Item", canvasObject);
  // Asked before there is a rect, so that a remembered "none" would show up as a failure in the
  // next lookup.
  EXPECT_EQ(rectTransformOf(object), nullptr);
  RectTransform& first = object.addComponent<RectTransform>();
  EXPECT_EQ(rectTransformOf(object), &first);
  RectTransform& second = object.addComponent<RectTransform>();
  // A second rect on the object does not displace the first while that one lives.
  EXPECT_EQ(rectTransformOf(object), &first);
  scene.destroyImmediate(first);
  EXPECT_EQ(rectTransformOf(object), &second);
  scene.destroyImmediate(second);
  scene.runFrame();  // their memory goes at the end of the frame
  EXPECT_EQ(rectTransformOf(object), nullptr);
}

}  // namespace
}  // namespace habitaro
