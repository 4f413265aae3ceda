#include "platform/render/ui_renderer.h"

#include <vector>

#include "platform/render/texture_cache.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/atomic_file.h"
#include "platform/image/picture_codec.h"
#include "platform/temporary_directory.h"
#include "platform/ui/scroll_rect.h"
#include "render_test_scene.h"

namespace habitaro {
namespace {

using render_test::kBlack;
using render_test::kGreen;
using render_test::kRed;
using render_test::makeTexture;
using render_test::near;
using render_test::RenderTest;
using render_test::Rgba;

constexpr Color kBlue{0.0f, 0.0f, 1.0f, 1.0f};
constexpr Color kYellow{1.0f, 1.0f, 0.0f, 1.0f};

// A 4x4 picture in quadrants of 2x2: red bottom-left, green bottom-right, blue top-left, white
// top-right.
std::shared_ptr<const Texture> quadrants() {
  return makeTexture(4, 4, [](int x, int y) {
    if (y < 2) return x < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 255, 0, 255};
    return x < 2 ? Rgba{0, 0, 255, 255} : Rgba{255, 255, 255, 255};
  });
}

using UiRendererTest = RenderTest;

TEST_F(UiRendererTest, FillsRectsAndRoundsCornersWithSmoothEdges) {
  filled("Rect", {20, 20}, {100, 60}, kRed);
  filled("Rounded", {150, 20}, {100, 100}, kGreen).cornerRadius = 30.0f;
  frame();

  EXPECT_TRUE(near(at(70, 50), {255, 0, 0, 255}));
  // Edges on whole pixels are exact: min inclusive, max exclusive.
  EXPECT_TRUE(near(at(20, 20), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(119, 79), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(19, 50), kBlack));
  EXPECT_TRUE(near(at(120, 50), kBlack));
  EXPECT_TRUE(near(at(70, 80), kBlack));

  EXPECT_TRUE(near(at(200, 70), {0, 255, 0, 255}));
  EXPECT_TRUE(near(at(150, 70), {0, 255, 0, 255}));  // straight edges stay sharp
  EXPECT_TRUE(near(at(200, 119), {0, 255, 0, 255}));
  for (const glm::ivec2 corner : {glm::ivec2(150, 20), glm::ivec2(249, 20), glm::ivec2(150, 119),
                                  glm::ivec2(249, 119), glm::ivec2(155, 25)}) {
    SCOPED_TRACE(::testing::Message() << corner.x << ", " << corner.y);
    EXPECT_TRUE(near(at(corner.x, corner.y), kBlack));  // cut away: the background shows
  }
  // Along the diagonal from the corner the coverage rises through partial values: anti-aliased.
  bool partial = false;
  for (int d = 0; d < 20; ++d) {
    const int green = at(150 + d, 20 + d).g;
    partial = partial || (green > 20 && green < 235);
  }
  EXPECT_TRUE(partial);
}

TEST_F(UiRendererTest, DrawsTexturesTintedWithTheirUvRectAndAspect) {
  const auto picture = quadrants();
  auto& whole = box("Whole", {20, 20}, {100, 100}).gameObject().addComponent<RawImage>();
  whole.texture = picture;
  whole.color = {1.0f, 0.5f, 1.0f, 1.0f};
  auto& part = box("Part", {150, 20}, {100, 100}).gameObject().addComponent<RawImage>();
  part.texture = picture;
  part.uvRect = {{0.5f, 0.0f}, {1.0f, 0.5f}};  // the green quadrant only
  auto& fitted = box("Fitted", {280, 20}, {100, 200}).gameObject().addComponent<Image>();
  fitted.sprite = picture;
  fitted.preserveAspect = true;  // a 100x100 square centred in the 100x200 rect
  frame();

  // Rows run bottom to top as given; the tint multiplies each channel.
  EXPECT_TRUE(near(at(25, 25), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(115, 25), {0, 128, 0, 255}));
  EXPECT_TRUE(near(at(25, 115), {0, 0, 255, 255}));
  EXPECT_TRUE(near(at(115, 115), {255, 128, 255, 255}));

  // Texel centres of the quadrant (bilinear filtering blends in the neighbours between them).
  for (const glm::ivec2 point : {glm::ivec2(175, 45), glm::ivec2(200, 70), glm::ivec2(225, 95)}) {
    SCOPED_TRACE(::testing::Message() << point.x << ", " << point.y);
    EXPECT_TRUE(near(at(point.x, point.y), {0, 255, 0, 255}));
  }

  EXPECT_TRUE(near(at(330, 60), kBlack));   // below the fitted square
  EXPECT_TRUE(near(at(330, 185), kBlack));  // above it
  EXPECT_TRUE(near(at(285, 75), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(375, 165), {255, 255, 255, 255}));
}

std::shared_ptr<const Texture> plain(int width, int height, Rgba colour) {
  return makeTexture(width, height, [colour](int, int) { return colour; });
}

TEST_F(UiRendererTest, PicturesNeverBorrowColourFromTheirAtlasNeighboursOrLoseTheirOwnTexture) {
  // Three small pictures side by side in the atlas, each shown much smaller and much larger
  // than it is; and one too large for the atlas, with a texture of its own.
  const Rgba colours[] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
  for (int i = 0; i < 3; ++i) {
    const auto picture = plain(64, 64, colours[i]);
    auto& small = box("Small", {20.0f + 30 * i, 20}, {8, 8}).gameObject().addComponent<RawImage>();
    small.texture = picture;
    auto& large =
        box("Large", {20.0f + 110 * i, 100}, {100, 100}).gameObject().addComponent<RawImage>();
    large.texture = picture;
  }
  const auto wide = makeTexture(1024, 4, [](int x, int) {
    return x < 512 ? Rgba{255, 255, 0, 255} : Rgba{0, 255, 255, 255};
  });
  box("Wide", {20, 220}, {360, 40}).gameObject().addComponent<RawImage>().texture = wide;
  frame();
  EXPECT_EQ(renderer->stats().textureUploads, 4);

  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    for (const glm::ivec2 offset : {glm::ivec2(0, 0), glm::ivec2(7, 7), glm::ivec2(3, 4)})
      EXPECT_TRUE(near(at(20 + 30 * i + offset.x, 20 + offset.y), colours[i], 2));
    for (const glm::ivec2 offset : {glm::ivec2(0, 0), glm::ivec2(99, 99), glm::ivec2(50, 0)})
      EXPECT_TRUE(near(at(20 + 110 * i + offset.x, 100 + offset.y), colours[i], 2));
  }
  EXPECT_TRUE(near(at(25, 240), {255, 255, 0, 255}));
  EXPECT_TRUE(near(at(375, 240), {0, 255, 255, 255}));
  EXPECT_EQ(renderer->stats().drawCalls, 2);  // the atlas page, then the large picture's texture
}

class SmallAtlasTest : public RenderTest {
 protected:
  SmallAtlasTest() {
    settings.ui.atlasPageSize = 128;  // room for four 56x56 pictures with their gutters
    settings.ui.atlasPages = 1;
  }
};

TEST_F(SmallAtlasTest, PicturesTheAtlasHasNoRoomForGetTexturesOfTheirOwn) {
  const Rgba colours[] = {{255, 0, 0, 255},
                          {0, 255, 0, 255},
                          {0, 0, 255, 255},
                          {255, 255, 255, 255},
                          {255, 0, 255, 255}};
  for (int i = 0; i < 5; ++i) {
    box("Picture", {10.0f + 70 * i, 10}, {60, 60}).gameObject().addComponent<RawImage>().texture =
        plain(56, 56, colours[i]);
  }
  frame();
  EXPECT_EQ(renderer->stats().textureUploads, 5);
  EXPECT_EQ(renderer->ui().atlas().pageCount(), 1u);
  EXPECT_EQ(renderer->stats().drawCalls, 2);  // the atlas page, then the fifth picture
  frame();
  EXPECT_EQ(renderer->stats().textureUploads, 0);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(near(at(40 + 70 * i, 40), colours[i], 2));
  }
}

TEST_F(SmallAtlasTest, GlyphsThatOutgrowTheAtlasStartItAfreshNextFrame) {
  const auto picture = plain(56, 56, {0, 255, 0, 255});
  box("Picture", {300, 200}, {60, 60}).gameObject().addComponent<RawImage>().texture = picture;
  label("Label", {10, 10}, {380, 150}, "ABCDEFGHIJKLMNOP", 60.0f);
  frame();
  EXPECT_GT(renderer->ui().atlas().pageCount(), 1u);
  const auto generation = renderer->ui().atlas().generation();
  frame();
  EXPECT_EQ(renderer->ui().atlas().generation(), generation + 1);
  EXPECT_GT(renderer->stats().glyphUploads, 0);
  EXPECT_EQ(renderer->stats().textureUploads, 1);  // the atlas picture, uploaded again
  const auto count = lit({10, 10}, {380, 160});
  EXPECT_GT(count.inside, 1000);
  EXPECT_TRUE(near(at(330, 230), {0, 255, 0, 255}, 2));
}

TEST_F(UiRendererTest, ScrollViewportsClipTheirContentNestedOnesIntersected) {
  GameObject& outer = box("Outer", {100, 100}, {100, 100}).gameObject();
  outer.addComponent<ScrollRect>().viewport =
      Ref<RectTransform>(outer.getComponent<RectTransform>());
  filled("OuterContent", {-50, -50}, {200, 200}, kBlue, &outer);
  // Reaches past the outer viewport to the right and top.
  GameObject& inner = box("Inner", {60, 60}, {80, 80}, &outer).gameObject();
  inner.addComponent<ScrollRect>().viewport =
      Ref<RectTransform>(inner.getComponent<RectTransform>());
  filled("InnerContent", {-100, -100}, {400, 400}, kYellow, &inner);
  filled("After", {260, 100}, {40, 40}, kRed);  // outside both views: unclipped
  frame();

  EXPECT_TRUE(near(at(120, 120), {0, 0, 255, 255}));
  EXPECT_TRUE(near(at(100, 100), {0, 0, 255, 255}));  // the view's first pixel
  EXPECT_TRUE(near(at(99, 120), kBlack));             // the content continues beyond: clipped
  EXPECT_TRUE(near(at(120, 99), kBlack));
  EXPECT_TRUE(near(at(199, 150), {0, 0, 255, 255}));  // the view's last column
  EXPECT_TRUE(near(at(200, 120), kBlack));

  EXPECT_TRUE(near(at(170, 170), {255, 255, 0, 255}));  // inside both
  EXPECT_TRUE(near(at(199, 199), {255, 255, 0, 255}));
  EXPECT_TRUE(near(at(205, 170), kBlack));  // inside the inner view only
  EXPECT_TRUE(near(at(170, 205), kBlack));
  EXPECT_TRUE(near(at(155, 155), {0, 0, 255, 255}));  // inside the outer view only

  EXPECT_TRUE(near(at(280, 120), {255, 0, 0, 255}));
}

// A list's items are judged by their own rects: one wholly outside the viewport is skipped with
// everything below it (its child reaching into the view included), one scrolled into view is
// drawn, and items far away cost no walk however many there are.
TEST_F(UiRendererTest, ScrollItemsOutsideTheViewportAreNeitherDrawnNorWalked) {
  GameObject& view = box("View", {50, 100}, {300, 100}).gameObject();
  auto& scroll = view.addComponent<ScrollRect>();
  scroll.viewport = Ref<RectTransform>(view.getComponent<RectTransform>());
  scroll.movementType = ScrollRect::MovementType::Unrestricted;
  RectTransform& content = box("Content", {0, 0}, {300, 100}, &view);
  scroll.content = content;
  GameObject& list = content.gameObject();
  filled("Shown", {200, 20}, {100, 60}, kRed, &list);
  GameObject& below = filled("Below", {0, -200}, {300, 50}, kBlue, &list).gameObject();
  filled("Reach", {0, 250}, {100, 40}, kGreen, &below);  // 150..190 on the screen: in the view
  frame();
  EXPECT_TRUE(near(at(300, 150), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(100, 170), kBlack));
  EXPECT_EQ(renderer->stats().itemsSkipped, 1);

  const int walked = renderer->stats().objectsWalked;
  for (int i = 0; i < 500; ++i)
    filled("Far " + std::to_string(i), {0, -1000.0f - 60.0f * i}, {300, 50}, kBlue, &list);
  frame();
  EXPECT_EQ(renderer->stats().objectsWalked, walked);
  EXPECT_EQ(renderer->stats().itemsSkipped, 501);

  // Scrolled up by 260: "Below" reaches into the view from 160 up, "Shown" leaves it.
  content.anchoredPosition.y += 260.0f;
  frame();
  expectPixels({{{200, 180}, {0, 0, 255, 255}},  // the item's own colour, its child gone up
                {{200, 155}, kBlack},            // below the item, inside the view
                {{300, 205}, kBlack}});          // above the view: clipped
  EXPECT_EQ(renderer->stats().itemsSkipped, 501);
}

TEST_F(UiRendererTest, DrawsInHierarchyOrderOnlyWhatIsActiveAndEnabledWithAlpha) {
  Image& back = filled("Back", {0, 0}, {200, 200}, kRed);
  filled("Child", {50, 50}, {50, 50}, kGreen, &back.gameObject());  // over its parent
  filled("Later", {75, 75}, {50, 50}, kBlue);                       // over the earlier sibling
  filled("Hidden", {150, 150}, {40, 40}, kYellow).gameObject().setActive(false);
  filled("Disabled", {10, 150}, {40, 40}, kYellow).setEnabled(false);
  filled("Translucent", {250, 0}, {100, 100}, {1.0f, 1.0f, 1.0f, 0.5f});
  filled("Glass", {10, 10}, {20, 20}, {0.0f, 0.0f, 1.0f, 0.5f});  // over the red
  GameObject& hiddenCanvas = scene.createObject("Hidden canvas");
  hiddenCanvas.addComponent<RectTransform>();
  hiddenCanvas.addComponent<Canvas>().setEnabled(false);
  filled("Under hidden canvas", {300, 200}, {50, 50}, kGreen, &hiddenCanvas);
  frame();

  EXPECT_TRUE(near(at(60, 60), {0, 255, 0, 255}));
  EXPECT_TRUE(near(at(90, 90), {0, 0, 255, 255}));
  EXPECT_TRUE(near(at(170, 170), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(20, 160), {255, 0, 0, 255}));
  EXPECT_TRUE(near(at(300, 50), {128, 128, 128, 255}));
  EXPECT_TRUE(near(at(20, 20), {128, 0, 128, 255}));
  EXPECT_TRUE(near(at(320, 220), kBlack));
}

TEST_F(UiRendererTest, UploadsEachTextureOnceAndFreesItWhenTheTextureDies) {
  auto& picture = box("Picture", {0, 0}, {50, 50}).gameObject().addComponent<RawImage>();
  auto& again = box("Again", {60, 0}, {50, 50}).gameObject().addComponent<RawImage>();
  picture.texture = again.texture = quadrants();
  frame();
  EXPECT_EQ(renderer->stats().textureUploads, 1);
  frame();
  EXPECT_EQ(renderer->stats().textureUploads, 0);
  EXPECT_EQ(renderer->ui().textures().size(), 1u);

  // New pixels are a new Texture; the old one dies and its GL copy goes with it.
  picture.texture = again.texture = makeTexture(1, 1, [](int, int) {
    return Rgba{0, 255, 0, 255};
  });
  frame();
  EXPECT_EQ(renderer->stats().textureUploads, 1);
  EXPECT_TRUE(near(at(25, 25), {0, 255, 0, 255}));
  frame();
  EXPECT_EQ(renderer->ui().textures().size(), 1u);

  // Unusable pictures are drawn as a plain rect of the colour and never uploaded.
  auto broken = std::make_shared<Texture>();
  broken->width = broken->height = 8;  // no pixels
  picture.texture = broken;
  picture.color = kRed;
  frame();
  EXPECT_EQ(renderer->stats().textureUploads, 0);
  EXPECT_TRUE(near(at(25, 25), {255, 0, 0, 255}));
}

// Pictures of their own stay within the GPU budget: past it, those the last frame did not draw
// go, least recently drawn first, and what a frame draws is kept whatever it costs.
TEST_F(UiRendererTest, OwnTexturesStayWithinTheBudgetKeepingWhatTheLastFrameDrew) {
  AtlasPages atlas(256, 1);
  // 32x32 pictures take 4 KiB and a third for the mipmaps; the budget holds two of them.
  TextureCache cache(atlas, 16, 12 * 1024);
  std::vector<std::shared_ptr<const Texture>> pictures;
  for (int i = 0; i < 4; ++i)
    pictures.push_back(makeTexture(32, 32, [i](int, int) { return Rgba{i * 60, 0, 0, 255}; }));
  int uploads = 0;
  auto drawFrame = [&](std::initializer_list<int> drawn) {
    cache.collectGarbage();
    for (const int i : drawn)
      EXPECT_NE(cache.textureFor(pictures[static_cast<std::size_t>(i)], uploads).texture, 0u);
  };

  drawFrame({0, 1, 2, 3});  // one frame needs all four: all stay while it draws
  EXPECT_EQ(uploads, 4);
  EXPECT_EQ(cache.ownBytes(), 4u * (4096 + 4096 / 3));
  drawFrame({2, 3});
  EXPECT_EQ(cache.size(), 4u) << "the last frame drew them all";
  drawFrame({3});
  EXPECT_LE(cache.ownBytes(), 12u * 1024);
  EXPECT_EQ(cache.size(), 2u);
  uploads = 0;
  drawFrame({2, 3});
  EXPECT_EQ(uploads, 0) << "the most recently drawn were kept";
  drawFrame({0, 3});
  EXPECT_EQ(uploads, 1) << "an evicted picture comes back when drawn";
}

TEST_F(UiRendererTest, ScreenshotIsThePngOfTheReadBackFrame) {
  filled("Rect", {10, 20}, {30, 40}, {0.2f, 0.4f, 0.6f, 1.0f});
  frame();
  const TemporaryDirectory folder;
  const auto file = folder.path() / "frame.png";
  std::string error;
  ASSERT_TRUE(renderer->writeScreenshot(file, &error)) << error;
  const auto bytes = readWholeFile(file);
  ASSERT_TRUE(bytes.has_value());
  const std::optional<Texture> decoded = decodePicture(*bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 400);
  EXPECT_EQ(decoded->height, 300);
  EXPECT_EQ(decoded->rgba, pixels->rgba);  // same orientation, same bytes
  EXPECT_TRUE(near(at(15, 25), {51, 102, 153, 255}, 2));

  EXPECT_FALSE(renderer->writeScreenshot(folder.path() / "missing" / "frame.png", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(UiRendererTest, ScenePassDrawsUnderTheUi) {
  struct BlueLeftHalf : RenderPass {
    void render(Scene&, const FrameTarget&) override {
      glEnable(GL_SCISSOR_TEST);
      glScissor(0, 0, 200, 300);
      glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glDisable(GL_BLEND);  // state the UI pass has to set again
    }
  } scenePass;
  auto& passes = renderer->frame().passes();
  passes.insert(passes.begin(), &scenePass);
  filled("Over", {150, 0}, {100, 100}, {1.0f, 0.0f, 0.0f, 0.5f});
  frame();
  EXPECT_TRUE(near(at(50, 50), {0, 0, 255, 255}));
  EXPECT_TRUE(near(at(175, 50), {128, 0, 128, 255}));
  EXPECT_TRUE(near(at(225, 50), {128, 0, 0, 255}));
  EXPECT_TRUE(near(at(300, 250), kBlack));
}

}  // namespace
}  // namespace habitaro
