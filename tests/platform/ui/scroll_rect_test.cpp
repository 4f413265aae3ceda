#include "platform/ui/scroll_rect.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ui_test_scene.h"

namespace habitaro {
namespace {

// Records the drag callbacks it gets, then does the normal handling.
class RecordingScrollRect : public ScrollRect {
 public:
  std::vector<std::string> calls;
  PointerEvent lastBegin;

  void onBeginDrag(const PointerEvent& event) override {
    calls.push_back("begin");
    lastBegin = event;
    ScrollRect::onBeginDrag(event);
  }
  void onDrag(const PointerEvent& event) override {
    calls.push_back("drag");
    ScrollRect::onDrag(event);
  }
  void onEndDrag(const PointerEvent& event) override {
    calls.push_back("end");
    ScrollRect::onEndDrag(event);
  }
};

// A vertical list as the feed builds it: a 1080x1000 view at the bottom of the screen, and a
// content 3000 high anchored at the top of the viewport, so anchoredPosition.y runs from 0 (top)
// to 2000 (bottom).
class ScrollTest : public ui_test::UiTest {
 protected:
  ScrollTest() {
    GameObject& view = panel("Scroll", {0, 0}, {1080, 1000});
    scroll = &view.addComponent<RecordingScrollRect>();
    RectTransform& viewport = box("Viewport", {0, 0}, {1080, 1000}, &view);
    viewport.stretch();
    scroll->viewport = viewport;
    content = &scene.createObject("Content", &viewport.gameObject()).addComponent<RectTransform>();
    content->anchorMin = {0.0f, 1.0f};
    content->anchorMax = {1.0f, 1.0f};
    content->pivot = {0.5f, 1.0f};
    content->sizeDelta = {0.0f, 3000.0f};
    scroll->content = *content;
    item = &button("Item", {0, 2500}, {1080, 100}, clicks, &content->gameObject());
    scene.runFrame();
  }

  float position() const { return content->anchoredPosition.y; }

  // Finger down at `from`, then one frame per step of `stepY` pixels, `steps` times.
  void dragBy(glm::vec2 from, float stepY, int steps) {
    scene.input().touchDown(0, from);
    scene.runFrame();
    for (int i = 1; i <= steps; ++i) {
      scene.input().touchMove(0, from + glm::vec2(0.0f, stepY * static_cast<float>(i)));
      scene.runFrame();
    }
  }
  void release() {
    scene.input().touchUp(0);
    scene.runFrame();
  }

  RecordingScrollRect* scroll = nullptr;
  RectTransform* content = nullptr;
  Button* item = nullptr;
  int clicks = 0;
};

TEST_F(ScrollTest, MovingPastTheThresholdDragsTheContentInsteadOfTapping) {
  // Under the threshold the list stays put and the item gets its tap.
  dragBy({540, 550}, 3.0f, 3);
  release();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(position(), 0.0f);
  EXPECT_TRUE(scroll->calls.empty());
  clicks = 0;

  // The item sits at screen y 500..600. The first 20 pixels only cross the threshold.
  dragBy({540, 550}, 20.0f, 6);
  EXPECT_TRUE(scroll->dragging());
  EXPECT_NEAR(position(), 100.0f, 1e-3f);
  EXPECT_EQ(scroll->lastBegin.pressPosition, glm::vec2(540, 550));
  EXPECT_EQ(scroll->lastBegin.position, glm::vec2(540, 570));
  scene.input().touchMove(0, {540, 550});  // back over the item before letting go
  scene.runFrame();
  release();
  EXPECT_FALSE(scroll->dragging());
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(scroll->calls.front(), "begin");
  EXPECT_EQ(scroll->calls.back(), "end");
}

TEST_F(ScrollTest, FlingDecaysByTheDecelerationRateAndStops) {
  content->anchoredPosition.y = 1000.0f;
  scroll->velocity = {0.0f, 600.0f};
  scene.runFrame();
  const float dt = 1.0f / 60.0f;
  const float expected = 600.0f * std::pow(0.135f, dt);
  EXPECT_NEAR(scroll->velocity.y, expected, 1e-2f);
  EXPECT_NEAR(position(), 1000.0f + expected * dt, 1e-2f);

  float last = position();
  int frames = 0;
  while (scroll->velocity.y != 0.0f && frames < 2000) {
    scene.runFrame();
    EXPECT_GE(position(), last);
    last = position();
    ++frames;
  }
  EXPECT_EQ(scroll->velocity.y, 0.0f);
  // 600 * 0.135^t falls below 1 after about 3.2 s.
  EXPECT_NEAR(frames / 60.0f, std::log(1.0f / 600.0f) / std::log(0.135f), 0.1f);
  this->frames(5);
  EXPECT_EQ(position(), last);
}

TEST_F(ScrollTest, ReleasedFlingKeepsTheFingersSpeed) {
  dragBy({540, 300}, 15.0f, 20);
  const float dragged = position();
  release();
  EXPECT_GT(scroll->velocity.y, 500.0f);  // 15 px a frame is 900 px/s
  frames(10);
  EXPECT_GT(position(), dragged + 50.0f);
}

TEST_F(ScrollTest, ElasticPullPastTheTopResistsAndSpringsBack) {
  dragBy({540, 600}, -20.0f, 16);  // the first 20 px cross the threshold, then 300 px down
  // Rubber band: pulled 300 past the end of a 1000-high view, it gives way by
  // (1 - 1 / (300 * 0.55 / 1000 + 1)) * 1000.
  EXPECT_NEAR(position(), -(1.0f - 1.0f / 1.165f) * 1000.0f, 0.5f);
  release();
  float last = position();
  for (int i = 1; i <= 60; ++i) {
    scene.runFrame();
    EXPECT_GE(position(), last);
    EXPECT_LE(position(), 0.0f);
    last = position();
    // Back within a tenth of a unit after five smooth times (elasticity 0.1 s).
    if (i == 30) {
      EXPECT_NEAR(position(), 0.0f, 0.1f);
    }
  }
  EXPECT_EQ(scroll->velocity.y, 0.0f);
}

TEST_F(ScrollTest, ClampedNeverPassesEitherEnd) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  dragBy({540, 600}, -40.0f, 10);
  EXPECT_NEAR(position(), 0.0f, 1e-3f);
  release();

  content->anchoredPosition.y = 1900.0f;
  scroll->velocity = {0.0f, 5000.0f};
  for (int i = 0; i < 120; ++i) {
    scene.runFrame();
    EXPECT_LE(position(), 2000.0f + 1e-3f);
  }
  EXPECT_NEAR(position(), 2000.0f, 1e-3f);
}

TEST_F(ScrollTest, DisablingDuringADragEndsItAndStopsTheMovement) {
  dragBy({540, 300}, 15.0f, 10);
  ASSERT_TRUE(scroll->dragging());
  ASSERT_NE(scroll->velocity.y, 0.0f);
  scroll->calls.clear();

  scroll->setEnabled(false);
  EXPECT_EQ(scroll->calls, std::vector<std::string>{"end"});
  EXPECT_FALSE(scroll->dragging());
  EXPECT_EQ(scroll->velocity, glm::vec2(0.0f));

  const float stopped = position();
  scene.input().touchMove(0, {540, 700});
  scene.runFrame();
  release();
  EXPECT_EQ(position(), stopped);
  EXPECT_EQ(scroll->calls, std::vector<std::string>{"end"});

  // Deactivating the object does the same.
  scroll->setEnabled(true);
  dragBy({540, 300}, 15.0f, 10);
  scroll->calls.clear();
  scroll->gameObject().setActive(false);
  EXPECT_EQ(scroll->calls, std::vector<std::string>{"end"});
  EXPECT_EQ(scroll->velocity, glm::vec2(0.0f));
}

TEST_F(ScrollTest, ADragHandedOverAfterAShiftContinuesWithoutAJump) {
  dragBy({540, 300}, 20.0f, 6);  // dragged 100 up
  ASSERT_NEAR(position(), 100.0f, 1e-3f);

  // What a recycling list does when it drops the top row: shift, then take the drag over.
  scroll->setEnabled(false);
  content->anchoredPosition.y -= 100.0f;
  scroll->setEnabled(true);
  scroll->onBeginDrag(PointerEvent{0, {540, 420}, {0, 0}, {540, 300}});
  EXPECT_TRUE(scroll->dragging());
  // The shift was made while disabled, so it is not movement: no fling comes from it.
  scene.runFrame();
  EXPECT_EQ(scroll->velocity.y, 0.0f);
  EXPECT_NEAR(position(), 0.0f, 1e-3f);
  scene.input().touchMove(0, {540, 470});
  scene.runFrame();
  EXPECT_NEAR(position(), 50.0f, 1e-3f);
  release();
  EXPECT_FALSE(scroll->dragging());
}

TEST_F(ScrollTest, NormalizedPositionRunsFromTopToBottom) {
  EXPECT_EQ(scroll->normalizedPosition().y, 1.0f);
  scroll->setNormalizedPosition({0.0f, 0.25f});
  EXPECT_NEAR(position(), 1500.0f, 1e-2f);
  EXPECT_NEAR(scroll->normalizedPosition().y, 0.25f, 1e-4f);

  std::vector<float> seen;
  scroll->onValueChanged.addListener([&](glm::vec2 value) { seen.push_back(value.y); });
  content->anchoredPosition.y = 2000.0f;
  frames(2);
  EXPECT_EQ(seen, std::vector<float>{0.0f});
}

TEST_F(ScrollTest, ShortContentRestsAtTheTop) {
  content->sizeDelta.y = 400.0f;
  content->anchoredPosition.y = 300.0f;
  frames(30);
  EXPECT_NEAR(position(), 0.0f, 0.5f);
}

TEST_F(ScrollTest, MouseWheelScrollsTheViewUnderThePointer) {
  scroll->movementType = ScrollRect::MovementType::Clamped;
  scroll->scrollSensitivity = 50.0f;
  content->anchoredPosition.y = 500.0f;
  scene.input().setMousePosition({540, 500});
  scene.input().setScrollDelta(2.0f);  // away from the user: towards the top
  scene.runFrame();
  EXPECT_NEAR(position(), 400.0f, 1e-3f);

  scene.input().setMousePosition({540, 1500});  // outside the view
  scene.input().setScrollDelta(2.0f);
  scene.runFrame();
  EXPECT_NEAR(position(), 400.0f, 1e-3f);
}

TEST_F(ScrollTest, AHeldItemLooksPressedUntilItsReleaseOrADrag) {
  Graphic& look = *item->gameObject().getComponent<Graphic>();
  const Color rest{0.9f, 0.95f, 1.0f, 1.0f};
  look.color = rest;
  const Color pressed = Control::pressedColor(rest);
  ASSERT_NE(pressed, rest);

  // Held: pressed for as long as the finger stays; the release restores it and taps.
  dragBy({540, 550}, 0.0f, 3);
  EXPECT_EQ(look.color, pressed);
  release();
  EXPECT_EQ(look.color, rest);
  EXPECT_EQ(clicks, 1);

  // A press that turns into a drag is no tap any more, and no longer looks pressed.
  dragBy({540, 550}, 20.0f, 2);
  EXPECT_TRUE(scroll->dragging());
  EXPECT_EQ(look.color, rest);
  release();

  // A colour given while held (a highlight) is kept when the press ends.
  const Color chosen{0.2f, 0.4f, 0.4f, 1.0f};
  dragBy({540, 550}, 0.0f, 1);
  look.color = chosen;
  release();
  EXPECT_EQ(look.color, chosen);

  // A control that is not interactable shows no press.
  look.color = rest;
  item->interactable = false;
  dragBy({540, 550}, 0.0f, 1);
  EXPECT_EQ(look.color, rest);
  release();
}

TEST(PressedColor, DarkensAnyColourAndShadesAClearOne) {
  const std::vector<Color> rests = {kColorWhite, {0.04f, 0.38f, 0.36f, 1.0f}, kColorClear};
  for (const Color& rest : rests) {
    const Color pressed = Control::pressedColor(rest);
    EXPECT_GT(pressed.a, 0.0f);  // drawn even where the rest colour is clear
    EXPECT_LT(relativeLuminance(pressed) * pressed.a + (1.0f - pressed.a),
              relativeLuminance(rest) * rest.a + (1.0f - rest.a))
        << "over white";
  }
}

}  // namespace
}  // namespace habitaro
