#include "catalogue_page.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/render/headless_renderer.h"

namespace habitaro {
namespace {

TEST(CataloguePageTest, SixteenCardsAndAMenuTakeAFewDrawCallsAndNoWorkWhenUnchanged) {
  Scene scene;
  const render_test::CataloguePage page = render_test::buildCataloguePage(scene);
  std::unique_ptr<HeadlessRenderer> renderer;
  try {
    renderer = std::make_unique<HeadlessRenderer>();
  } catch (const std::exception& failure) {
    FAIL() << "no offscreen OpenGL ES 3 renderer on this machine: " << failure.what();
  }
  renderer->attach(scene);

  scene.runFrame();
  const FrameStats first = renderer->stats();
  EXPECT_EQ(first.textureUploads, 16);
  // Pictures and glyphs share one atlas page: one call for the background and header, one for
  // the scroll view's cards (its scissor), one for the menu after it.
  EXPECT_EQ(first.drawCalls, 3);

  scene.runFrame();
  const FrameStats second = renderer->stats();
  EXPECT_EQ(second.shapingCalls, 0);
  EXPECT_EQ(second.glyphUploads, 0);
  EXPECT_EQ(second.textureUploads, 0);
  EXPECT_EQ(second.drawCalls, first.drawCalls);
  EXPECT_EQ(second.quads, first.quads);
  EXPECT_EQ(second.vertices, 4 * second.quads);
}

}  // namespace
}  // namespace habitaro
