#include <memory>

#include <gtest/gtest.h>

#include "render_test_scene.h"

namespace habitaro {
namespace {

using render_test::makeTexture;
using render_test::RenderTest;
using render_test::Rgba;

// The frame starts transparent, so what a picture leaves out reads back as nothing at all.
class RoundedRawImageTest : public RenderTest {
 protected:
  RoundedRawImageTest() { settings.clear.color = {0.0f, 0.0f, 0.0f, 0.0f}; }
};

TEST_F(RoundedRawImageTest, IsTransparentAtItsCornersAndOpaqueInside) {
  constexpr Rgba kNothing{0, 0, 0, 0};
  constexpr Rgba kWhite{255, 255, 255, 255};
  const auto white = makeTexture(8, 8, [](int, int) { return Rgba{255, 255, 255, 255}; });
  struct Case {
    const char* name;
    std::shared_ptr<const Texture> texture;  // none: a rect of the colour
    float degrees;
  };
  const Case cases[] = {{"picture", white, 0.0f},
                        {"no picture", nullptr, 0.0f},
                        {"picture turned a quarter", white, 90.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // 200x200 about (200, 150): x 100..300, y 50..250.
    GameObject& object = centred("Raw", {200, 150}, {200, 200}).gameObject();
    object.transform().rotateLocal({0.0f, 0.0f, c.degrees});
    auto& raw = object.addComponent<RawImage>();
    raw.texture = c.texture;
    raw.cornerRadius = 40.0f;
    frame();
    expectPixels({
        {{200, 150}, kWhite},
        {{100, 150}, kWhite},  // the straight edges stay sharp
        {{299, 150}, kWhite},
        {{200, 249}, kWhite},
        {{100, 50}, kNothing},  // the corners are cut away
        {{299, 50}, kNothing},
        {{100, 249}, kNothing},
        {{299, 249}, kNothing},
        {{108, 58}, kNothing},
        {{125, 75}, kWhite},  // inside the corner's arc
    });
    object.setActive(false);
  }
}

}  // namespace
}  // namespace habitaro
