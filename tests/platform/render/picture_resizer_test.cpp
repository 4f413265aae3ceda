// The GPU picture resizer: exact sizes, stretch against centre crop, no aliasing when a fine
// pattern shrinks a lot, straight alpha kept, and the GL state and context of the caller left as
// they were.

#include <gtest/gtest.h>

#include <EGL/egl.h>
#include <GLES3/gl3.h>

#include "platform/render/gles_context.h"
#include "platform/render/offscreen_target.h"
#include "platform/render/picture_resizer.h"
#include "support/test_pictures.h"

namespace habitaro {
namespace {

using testing::Rgba;

constexpr Rgba kRed{220, 30, 30, 255};
constexpr Rgba kGreen{30, 180, 60, 255};
constexpr Rgba kBlue{30, 60, 200, 255};

TEST(PictureResizerTest, StretchesOrCutsAroundTheCentreToTheExactSize) {
  GlPictureResizer resizer(GlPictureResizer::Context::Own);
  const Texture wide = testing::bandedPicture(400, 100, kRed, kGreen, kBlue);

  const std::optional<Texture> stretched = resizer.resize(wide, 200, 200, ResizeFit::Stretch);
  ASSERT_TRUE(stretched);
  EXPECT_EQ(stretched->width, 200);
  EXPECT_EQ(stretched->height, 200);
  EXPECT_TRUE(testing::near(testing::pixelAt(*stretched, 20, 100), kRed));
  EXPECT_TRUE(testing::near(testing::pixelAt(*stretched, 100, 100), kGreen));
  EXPECT_TRUE(testing::near(testing::pixelAt(*stretched, 180, 100), kBlue));

  // The middle square of the wide picture is the middle band alone.
  const std::optional<Texture> cropped = resizer.resize(wide, 200, 200, ResizeFit::CentreCrop);
  ASSERT_TRUE(cropped);
  EXPECT_EQ(cropped->rgba.size(), 200u * 200u * 4u);
  for (int x : {2, 100, 197})
    EXPECT_TRUE(testing::near(testing::pixelAt(*cropped, x, 100), kGreen));

  // A tall picture keeps its middle rows; rows run bottom to top in and out.
  Texture tall = testing::bandedPicture(100, 300, kGreen, kGreen, kGreen);
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 100; ++x) {
      std::uint8_t* p = &tall.rgba[(static_cast<std::size_t>(y) * 100 + x) * 4];
      p[0] = kRed.r, p[1] = kRed.g, p[2] = kRed.b;
    }
  }
  const std::optional<Texture> tallCrop = resizer.resize(tall, 50, 100, ResizeFit::CentreCrop);
  ASSERT_TRUE(tallCrop);
  EXPECT_TRUE(testing::near(testing::pixelAt(*tallCrop, 25, 50), kGreen));
  const std::optional<Texture> tallStretch = resizer.resize(tall, 50, 100, ResizeFit::Stretch);
  ASSERT_TRUE(tallStretch);
  EXPECT_TRUE(testing::near(testing::pixelAt(*tallStretch, 25, 5), kRed));
  EXPECT_TRUE(testing::near(testing::pixelAt(*tallStretch, 25, 95), kGreen));
}

TEST(PictureResizerTest, AFinePatternShrinksToItsAverageWithoutAliasing) {
  // One-pixel black and white stripes, 1024 wide, to 16: sampled without mipmaps, every output
  // pixel would land on one stripe, all black or all white.
  Texture stripes;
  stripes.width = 1024;
  stripes.height = 1024;
  stripes.rgba.resize(1024u * 1024u * 4u);
  for (std::size_t i = 0; i < 1024u * 1024u; ++i) {
    const std::uint8_t value = (i % 1024) % 2 ? 255 : 0;
    stripes.rgba[i * 4] = stripes.rgba[i * 4 + 1] = stripes.rgba[i * 4 + 2] = value;
    stripes.rgba[i * 4 + 3] = 255;
  }
  GlPictureResizer resizer(GlPictureResizer::Context::Own);
  const std::optional<Texture> small = resizer.resize(stripes, 16, 16, ResizeFit::Stretch);
  ASSERT_TRUE(small);
  for (int x = 0; x < 16; ++x) {
    const Rgba pixel = testing::pixelAt(*small, x, 8);
    EXPECT_NEAR(pixel.r, 128, 12) << x;
  }
}

TEST(PictureResizerTest, KeepsStraightAlphaAndRefusesWhatItCannotMake) {
  GlPictureResizer resizer(GlPictureResizer::Context::Own);
  const Texture halfClear =
      testing::bandedPicture(64, 64, {200, 40, 40, 128}, {200, 40, 40, 128}, {200, 40, 40, 128});
  const std::optional<Texture> resized = resizer.resize(halfClear, 16, 16, ResizeFit::Stretch);
  ASSERT_TRUE(resized);
  EXPECT_TRUE(testing::near(testing::pixelAt(*resized, 8, 8), {200, 40, 40, 128}, 4));

  Texture broken = halfClear;
  broken.rgba.resize(10);
  EXPECT_FALSE(resizer.resize(broken, 16, 16, ResizeFit::Stretch));
  EXPECT_FALSE(resizer.resize(halfClear, 0, 16, ResizeFit::Stretch));
  EXPECT_FALSE(resizer.resize(halfClear, 16, 1 << 20, ResizeFit::Stretch));
}

TEST(PictureResizerTest, LeavesTheCallersContextAndFramebufferAsTheyWere) {
  GlesContext appContext;
  OffscreenTarget frame(32, 32);
  frame.bind();
  glViewport(3, 4, 20, 21);
  const EGLContext before = eglGetCurrentContext();

  // In a context of its own: the app's context is current again afterwards.
  {
    GlPictureResizer own(GlPictureResizer::Context::Own);
    ASSERT_TRUE(
        own.resize(testing::bandedPicture(8, 8, kRed, kRed, kRed), 4, 4, ResizeFit::Stretch));
    EXPECT_EQ(eglGetCurrentContext(), before);
  }
  // Nor does its context take the app's with it when it goes.
  EXPECT_EQ(eglGetCurrentContext(), before);

  // In the app's context: its framebuffer and viewport are bound again afterwards.
  GlPictureResizer current(GlPictureResizer::Context::Current);
  ASSERT_TRUE(
      current.resize(testing::bandedPicture(8, 8, kRed, kRed, kRed), 4, 4, ResizeFit::Stretch));
  GLint framebuffer = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
  EXPECT_EQ(static_cast<GLuint>(framebuffer), frame.framebuffer());
  GLint viewport[4] = {};
  glGetIntegerv(GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 3);
  EXPECT_EQ(viewport[3], 21);
}

}  // namespace
}  // namespace habitaro
