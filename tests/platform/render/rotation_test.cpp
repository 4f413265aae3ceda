#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "render_test_scene.h"

namespace habitaro {
namespace {

using render_test::kBlack;
using render_test::kGreen;
using render_test::kRed;
using render_test::RenderTest;
using render_test::Rgba;

constexpr Rgba kRedPixel{255, 0, 0, 255};
constexpr Rgba kGreenPixel{0, 255, 0, 255};

class RotationTest : public RenderTest {
 protected:
  Image& turned(const std::string& name, glm::vec2 centre, glm::vec2 size, Color color,
                float degrees, GameObject* parent = nullptr) {
    GameObject& object = centred(name, centre, size, parent).gameObject();
    object.transform().rotateLocal({0.0f, 0.0f, degrees});
    auto& image = object.addComponent<Image>();
    image.color = color;
    return image;
  }
};

TEST_F(RotationTest, ARectTurnedByFortyFiveDegreesIsADiamondAboutItsPivot) {
  // 100x100 about (200, 150): its corners turn onto the axes, 70.7 pixels from the centre.
  turned("Diamond", {200, 150}, {100, 100}, kRed, 45.0f);
  frame();
  expectPixels({
      {{200, 150}, kRedPixel},
      {{265, 150}, kRedPixel},  // near the turned corners
      {{135, 150}, kRedPixel},
      {{200, 215}, kRedPixel},
      {{200, 85}, kRedPixel},
      {{248, 198}, kBlack},  // the unturned corners are empty
      {{152, 198}, kBlack},
      {{248, 102}, kBlack},
      {{152, 102}, kBlack},
      {{274, 150}, kBlack},  // just past the tips
      {{200, 224}, kBlack},
  });
}

TEST_F(RotationTest, RoundedCornersTurnWithTheirRect) {
  // Radius 20 pulls a tip of the 45 degree diamond in to 42.4 + 20 = 62.4 pixels from the centre.
  // (258, 150) is outside the unturned square, yet inside the turned rounded one.
  turned("Rounded", {200, 150}, {100, 100}, kGreen, 45.0f).cornerRadius = 20.0f;
  frame();
  expectPixels({
      {{200, 150}, kGreenPixel},
      {{258, 150}, kGreenPixel},
      {{142, 150}, kGreenPixel},
      {{200, 208}, kGreenPixel},
      {{266, 150}, kBlack},  // where the sharp tips would be
      {{200, 84}, kBlack},
      {{234, 184}, kGreenPixel},  // just inside the middle of a turned straight edge
      {{240, 190}, kBlack},       // and just outside it
  });
  // The turned edges are anti-aliased: partial coverage where the x axis crosses the tip.
  bool partial = false;
  for (int x = 255; x < 268; ++x) {
    const int green = at(x, 150).g;
    partial = partial || (green > 20 && green < 235);
  }
  EXPECT_TRUE(partial);
}

TEST_F(RotationTest, ChildrenTurnAboutTheirParentsPivotAndAddTheirOwnTurn) {
  // The parent, 200x100 about (200, 150), turned 90 degrees: it stands 100 wide and 200 high.
  GameObject& parent = turned("Parent", {200, 150}, {200, 100}, kRed, 90.0f).gameObject();
  // The child, 40x20, 60 to the right of the parent's centre, turned 90 degrees itself: 180
  // degrees in all, so it lies flat again, 60 above the parent's centre: x 180..220, y 200..220.
  turned("Child", {160, 50}, {40, 20}, kGreen, 90.0f, &parent);
  frame();
  expectPixels({
      {{200, 210}, kGreenPixel},
      {{183, 203}, kGreenPixel},
      {{217, 217}, kGreenPixel},
      {{200, 225}, kRedPixel},  // a child turned 90 degrees in all would reach here
      {{200, 195}, kRedPixel},
      {{176, 210}, kRedPixel},
      {{200, 150}, kRedPixel},
      {{155, 245}, kRedPixel},  // the parent stands upright
      {{245, 55}, kRedPixel},
      {{260, 150}, kBlack},  // where the unturned parent would reach, and the child with its own
      {{270, 150}, kBlack},  // turn only would be
  });
}

TEST_F(RotationTest, GlyphsTurnWithTheirObject) {
  // A wide line of text in a 300x40 rect about (200, 150), turned upright: every lit pixel
  // stays in the 40 wide band, along most of its height.
  Text& text = label("Label", {200, 150}, {300, 40}, "MMMMMMMMMM", 30.0f);
  text.rectTransform()->pivot = glm::vec2(0.5f);
  text.alignment = TextAlign::MiddleCenter;
  text.gameObject().transform().rotateLocal({0.0f, 0.0f, 90.0f});
  frame();
  const auto upright = lit({180, 0}, {220, 300});
  EXPECT_GT(upright.inside, 300);
  EXPECT_EQ(upright.outside, 0);
  EXPECT_GT(lit({180, 40}, {220, 90}).inside, 0);
  EXPECT_GT(lit({180, 210}, {220, 260}).inside, 0);
}

}  // namespace
}  // namespace habitaro
