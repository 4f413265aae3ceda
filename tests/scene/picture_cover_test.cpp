/*
 * Checks that a picture fills its frame by showing only a centred part of itself, never by being
 * stretched, and that this part follows later changes. Each case makes a frame with a `RawImage`
 * and a `PictureCover`, lets the first fit settle, changes one thing and compares `uvRect` after a
 * single further frame.
 */
#include "scene/picture_cover.h"

#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/raw_image.h"
#include "platform/ui/texture.h"
#include "platform/ui/ui_test_scene.h"

namespace habitaro {
namespace {

// Only the size is set, since the fit depends on the picture's proportions and not on its pixels.
std::shared_ptr<Texture> picture(int width, int height) {
  auto texture = std::make_shared<Texture>();
  texture->width = width;
  texture->height = height;
  return texture;
}

void expectUv(const Rect& uv, Rect expected) {
  EXPECT_FLOAT_EQ(uv.min.x, expected.min.x);
  EXPECT_FLOAT_EQ(uv.min.y, expected.min.y);
  EXPECT_FLOAT_EQ(uv.max.x, expected.max.x);
  EXPECT_FLOAT_EQ(uv.max.y, expected.max.y);
}

class PictureCoverTest : public ui_test::UiTest {};

// A wide picture in a square frame is fitted once; whatever then changes what the fit depends on
// is fitted again in the next frame's layout, however often the frame was laid out unchanged.
TEST_F(PictureCoverTest, FitsAgainWhenThePictureTheFrameOrTheRangeChanged) {
  struct Case {
    std::string change;
    std::function<void(RectTransform&, RawImage&, Texture&)> apply;
    Rect uv;
  };
  // The visible share is the ratio of the proportions: 400 by 100 in a square frame shows 100 /
  // 400 = 0.25 of the width, centred from 0.375 to 0.625. At a width of 200 the share is 0.5, from
  // 0.25 to 0.75.
  const Case cases[] = {
      {"nothing", [](RectTransform&, RawImage&, Texture&) {}, {{0.375f, 0.0f}, {0.625f, 1.0f}}},
      {"frame as wide as the picture",
       [](RectTransform& rect, RawImage&, Texture&) {
         rect.sizeDelta = {400.0f, 100.0f};
       },
       {{0.0f, 0.0f}, {1.0f, 1.0f}}},
      {"another, tall picture",
       [](RectTransform&, RawImage& image, Texture&) { image.texture = picture(100, 400); },
       {{0.0f, 0.375f}, {1.0f, 0.625f}}},
      {"the same picture decoded at another size",
       [](RectTransform&, RawImage&, Texture& texture) { texture.width = 200; },
       {{0.25f, 0.0f}, {0.75f, 1.0f}}},
      {"range set by someone else",
       [](RectTransform&, RawImage& image, Texture&) {
         image.uvRect = Rect{{0.0f, 0.0f}, {0.5f, 0.5f}};
       },
       {{0.375f, 0.0f}, {0.625f, 1.0f}}},
      {"picture taken away",
       [](RectTransform&, RawImage& image, Texture&) { image.texture.reset(); },
       {{0.0f, 0.0f}, {1.0f, 1.0f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    RectTransform& rect = box(c.change, {0.0f, 0.0f}, {100.0f, 100.0f});
    auto& image = rect.gameObject().addComponent<RawImage>();
    // Held here as well, so `apply` can change the texture in place and the reference stays valid
    // when the image lets go of it.
    const std::shared_ptr<Texture> texture = picture(400, 100);
    image.texture = texture;
    rect.gameObject().addComponent<PictureCover>();
    scene.runFrame();
    scene.runFrame();
    expectUv(image.uvRect, {{0.375f, 0.0f}, {0.625f, 1.0f}});

    c.apply(rect, image, *texture);
    scene.runFrame();
    expectUv(image.uvRect, c.uv);
    scene.destroyImmediate(rect.gameObject());
  }
}

}  // namespace
}  // namespace habitaro
