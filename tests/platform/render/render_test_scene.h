#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include "platform/render/headless_renderer.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "support/corner_box.h"
#include "support/offscreen_renderer.h"

namespace habitaro::render_test {

struct Rgba {
  int r = 0;
  int g = 0;
  int b = 0;
  int a = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
  return out << "rgba(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// Each channel within `tolerance` of the expected one: room for another rasteriser's rounding.
inline ::testing::AssertionResult near(const Rgba& actual, const Rgba& expected,
                                       int tolerance = 6) {
  const bool close = std::abs(actual.r - expected.r) <= tolerance &&
                     std::abs(actual.g - expected.g) <= tolerance &&
                     std::abs(actual.b - expected.b) <= tolerance &&
                     std::abs(actual.a - expected.a) <= tolerance;
  if (close) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << actual << " where " << expected << " was expected";
}

inline constexpr Rgba kBlack{0, 0, 0, 255};
// Colours the tests paint with, far apart so that any mix shows.
inline constexpr Color kRed{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr Color kGreen{0.0f, 1.0f, 0.0f, 1.0f};

// A pixel of a frame and the colour it should have.
struct Probe {
  glm::ivec2 point;
  Rgba expected;
};

// A headless renderer and a scene with one canvas whose reference resolution is the screen, so a
// canvas unit is a framebuffer pixel. The frame is cleared to opaque black. Creating the GLES
// context is part of every test: a machine without one fails here with the EGL error.
class RenderTest : public ::testing::Test {
 protected:
  explicit RenderTest(int width = 400, int height = 300) {
    scene.screen().width = width;
    scene.screen().height = height;
    canvasObject = &scene.createObject("Canvas");
    canvasObject->addComponent<RectTransform>();
    canvas = &canvasObject->addComponent<Canvas>();
    canvas->referenceResolution = {static_cast<float>(width), static_cast<float>(height)};
  }

  void SetUp() override {
    renderer = test_support::makeOffscreenRenderer(settings);
    ASSERT_TRUE(renderer);
    renderer->attach(scene);
  }

  // An object whose rect has its lower-left corner at `min` in its parent and is `size` big.
  RectTransform& box(const std::string& name, glm::vec2 min, glm::vec2 size,
                     GameObject* parent = nullptr) {
    return test_support::cornerBox(scene, parent ? *parent : *canvasObject, name, min, size);
  }

  // An object whose rect is `size` big with its pivot, the rect's centre, at `centre` in its
  // parent.
  RectTransform& centred(const std::string& name, glm::vec2 centre, glm::vec2 size,
                         GameObject* parent = nullptr) {
    RectTransform& rect = box(name, centre, size, parent);
    rect.pivot = glm::vec2(0.5f);
    return rect;
  }

  Image& filled(const std::string& name, glm::vec2 min, glm::vec2 size, Color color,
                GameObject* parent = nullptr) {
    auto& image = box(name, min, size, parent).gameObject().addComponent<Image>();
    image.color = color;
    return image;
  }

  Text& label(const std::string& name, glm::vec2 min, glm::vec2 size, std::string text,
              float fontSize = 30.0f, GameObject* parent = nullptr) {
    auto& label = box(name, min, size, parent).gameObject().addComponent<Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = kColorWhite;
    return label;
  }

  // Runs a frame and reads it back.
  void frame() {
    scene.runFrame();
    pixels = renderer->readPixels();
    ASSERT_TRUE(pixels.has_value());
  }

  // The pixel at (x, y) of the last frame, origin bottom-left.
  Rgba at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels->width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {pixels->rgba[i], pixels->rgba[i + 1], pixels->rgba[i + 2], pixels->rgba[i + 3]};
  }

  void expectPixels(const std::vector<Probe>& probes) const {
    for (const Probe& probe : probes) {
      SCOPED_TRACE(::testing::Message() << "at " << probe.point.x << ", " << probe.point.y);
      EXPECT_TRUE(near(at(probe.point.x, probe.point.y), probe.expected));
    }
  }

  // Pixels brighter than the black background inside [min, max) and elsewhere.
  struct LitCount {
    int inside = 0;
    int outside = 0;
  };
  LitCount lit(glm::ivec2 min, glm::ivec2 max) const {
    LitCount count;
    for (int y = 0; y < pixels->height; ++y) {
      for (int x = 0; x < pixels->width; ++x) {
        const Rgba c = at(x, y);
        if (c.r + c.g + c.b == 0) continue;
        const bool in = x >= min.x && x < max.x && y >= min.y && y < max.y;
        ++(in ? count.inside : count.outside);
      }
    }
    return count;
  }

  FrameRendererSettings settings;  // read when the renderer is made, in SetUp
  Scene scene;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
  std::unique_ptr<HeadlessRenderer> renderer;
  std::optional<Texture> pixels;
};

// A picture of `width` x `height` filled by `pixel(x, y)` (rows bottom to top).
template <class Fill>
std::shared_ptr<const Texture> makeTexture(int width, int height, Fill pixel) {
  auto texture = std::make_shared<Texture>();
  texture->width = width;
  texture->height = height;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgba c = pixel(x, y);
      for (const int channel : {c.r, c.g, c.b, c.a})
        texture->rgba.push_back(static_cast<std::uint8_t>(channel));
    }
  }
  return texture;
}

}  // namespace habitaro::render_test
