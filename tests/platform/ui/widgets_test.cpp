/*
 * Checks that slider, toggle, dropdown and aspect ratio fitter keep their values in range and pass
 * them on to the objects they drive. Setters take effect at once and notify only on a real change,
 * while fields assigned directly reach the driven object on the next frame or an explicit refresh.
 * The tests run a frame just where that is needed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/aspect_ratio_fitter.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "ui_test_scene.h"

namespace habitaro {
namespace {

using ui_test::UiTest;

TEST_F(UiTest, SliderClampsItsValueAndTheFillFollows) {
  auto& slider = box("Slider", {0, 0}, {500, 40}).gameObject().addComponent<Slider>();
  RectTransform& fill = box("Fill", {0, 0}, {0, 0}, &slider.gameObject());
  // Stretching leaves no size beyond the anchors, so the fill's width is purely the slider's 500
  // times anchorMax.x: 125 at a normalized value of 0.25.
  fill.stretch();
  slider.fillRect = fill;
  slider.minValue = 10.0f;
  slider.maxValue = 20.0f;
  std::vector<float> changes;
  slider.onValueChanged.addListener([&](float value) { changes.push_back(value); });

  struct Case {
    float set, value, normalized;
  };
  for (const Case c :
       {Case{15, 15, 0.5f}, Case{25, 20, 1}, Case{-3, 10, 0}, Case{12.5f, 12.5f, 0.25f}}) {
    SCOPED_TRACE(c.set);
    slider.setValue(c.set);
    EXPECT_FLOAT_EQ(slider.value(), c.value);
    EXPECT_FLOAT_EQ(slider.normalizedValue(), c.normalized);
    EXPECT_FLOAT_EQ(fill.anchorMax.x, c.normalized);
    EXPECT_FLOAT_EQ(fill.canvasRect().width(), 500.0f * c.normalized);
  }
  // The value goes from 12.5 to the minimum of 10, which is a change and gives the last entry in
  // the list.
  slider.setValue(5.0f);
  slider.setValue(3.0f);  // clamps to the same 10: no change
  EXPECT_EQ(changes, (std::vector<float>{15, 20, 10, 12.5f, 10}));

  // A range changed directly still holds the value, and the fill catches up before drawing.
  slider.maxValue = 30.0f;
  slider.minValue = 0.0f;
  // The value is still 10, now in a range of 0 to 30, so the fill's anchor moves to 10 / 30.
  scene.runFrame();
  EXPECT_FLOAT_EQ(fill.anchorMax.x, 1.0f / 3.0f);
  // The minimum now lies above the value, and value() must respect it without a frame or a
  // setValue().
  slider.minValue = 15.0f;
  EXPECT_FLOAT_EQ(slider.value(), 15.0f);
}

TEST_F(UiTest, ToggleShowsItsCheckMarkOnlyWhenOn) {
  GameObject& object = box("Toggle", {0, 0}, {100, 100}).gameObject();
  auto& toggle = object.addComponent<Toggle>();
  GameObject& check = box("Check", {0, 0}, {100, 100}, &object).gameObject();
  toggle.graphic = check;
  int notified = 0;
  toggle.onValueChanged.addListener([&](bool) { ++notified; });
  // Brings the check mark in line with the toggle's initial off state; the setters below need no
  // frame for that.
  scene.runFrame();
  EXPECT_FALSE(check.activeSelf());
  toggle.setIsOn(true);
  // Setting the same state again must not notify, hence the single notification at the end.
  toggle.setIsOn(true);
  EXPECT_TRUE(check.activeSelf());
  toggle.setIsOnWithoutNotify(false);
  EXPECT_FALSE(check.activeSelf());
  EXPECT_EQ(notified, 1);
}

TEST_F(UiTest, DropdownClampsToItsOptionsAndShowsTheChoice) {
  GameObject& object = box("Dropdown", {0, 0}, {300, 100}).gameObject();
  auto& dropdown = object.addComponent<Dropdown>();
  auto& caption = box("Label", {0, 0}, {300, 100}, &object).gameObject().addComponent<Text>();
  dropdown.captionText = caption;
  dropdown.options = {"Kitchen", "Bedroom", "Garden"};
  std::vector<int> changes;
  dropdown.onValueChanged.addListener([&](int value) { changes.push_back(value); });
  scene.runFrame();
  EXPECT_EQ(caption.text, "Kitchen");

  dropdown.setValue(7);
  EXPECT_EQ(dropdown.value(), 2);
  EXPECT_EQ(caption.text, "Garden");
  dropdown.setValue(-1);
  dropdown.setValue(0);
  dropdown.setValueWithoutNotify(1);
  EXPECT_EQ(caption.text, "Bedroom");
  dropdown.tap();
  dropdown.tap();  // wraps round
  EXPECT_EQ(dropdown.value(), 0);
  // 7 clamps to index 2 and -1 to 0. The repeated 0 and the silent 1 add nothing, then the two
  // taps go from 1 to 2 and round to 0.
  EXPECT_EQ(changes, (std::vector<int>{2, 0, 2, 0}));

  dropdown.options.clear();
  // Editing the options directly needs this call to update the caption. With no options the value
  // rests at 0, not at a last index of -1.
  dropdown.refreshShownValue();
  EXPECT_EQ(dropdown.value(), 0);
  EXPECT_EQ(caption.text, "");
}

TEST_F(UiTest, AspectRatioFitterShapesTheRect) {
  using Mode = AspectRatioFitter::AspectMode;
  GameObject& parent = box("Parent", {0, 0}, {400, 200}).gameObject();
  struct Case {
    Mode mode;
    float ratio;
    glm::vec2 size;
  };
  // The ratio is width over height, applied to a 100x50 rect in a 400x200 parent. At ratio 4,
  // fitting takes the full width and 400 / 4 = 100 of height; enveloping takes the full height and
  // 200 * 4 = 800 of width.
  const std::vector<Case> cases = {
      {Mode::None, 2.0f, {100, 50}},
      {Mode::WidthControlsHeight, 4.0f, {100, 25}},
      {Mode::HeightControlsWidth, 4.0f, {200, 50}},
      {Mode::FitInParent, 1.0f, {200, 200}},
      {Mode::FitInParent, 4.0f, {400, 100}},
      {Mode::EnvelopeParent, 1.0f, {400, 400}},
      {Mode::EnvelopeParent, 4.0f, {800, 200}},
      {Mode::FitInParent, 0.0f, {100, 50}},  // no ratio: left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.mode) << " ratio " << c.ratio);
    RectTransform& rect = box("Fitted", {10, 10}, {100, 50}, &parent);
    rect.pivot = glm::vec2(0.5f);
    auto& fitter = rect.gameObject().addComponent<AspectRatioFitter>();
    fitter.aspectMode = c.mode;
    fitter.aspectRatio = c.ratio;
    scene.runFrame();
    EXPECT_NEAR(rect.size().x, c.size.x, 1e-3f);
    EXPECT_NEAR(rect.size().y, c.size.y, 1e-3f);
    // Fitting also centres the rect, although it was placed at (10, 10). The case without a ratio
    // is excluded because its rect is not moved.
    if (c.mode == Mode::FitInParent && c.ratio > 0.0f) {
      EXPECT_EQ(rect.canvasRect().center(), glm::vec2(200, 100));
    }
    scene.destroyImmediate(rect.gameObject());
  }
}

}  // namespace
}  // namespace habitaro
