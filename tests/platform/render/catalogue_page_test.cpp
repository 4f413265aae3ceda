#include "catalogue_page.h"

#include <memory>

#include <gtest/gtest.h>

#include "platform/render/headless_renderer.h"
#include "support/offscreen_renderer.h"

namespace habitaro {
namespace {

TEST(CataloguePageTest, SixteenCardsAndAMenuTakeAFewDrawCallsAndNoWorkWhenUnchanged) {
  Scene scene;
  const render_test::CataloguePage page = render_test::buildCataloguePage(scene);
  const std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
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

// A logo over the page like the loading overlay's: a rounded square with an icon on it, turned
// by `degrees` about its centre.
void addLogo(Scene& scene, float degrees) {
  GameObject& logo =
      render_test::cornerBox(scene, scene.root(0), "Logo", {440, 900}, {200, 200}).gameObject();
  logo.getComponent<RectTransform>()->pivot = glm::vec2(0.5f);
  logo.getComponent<RectTransform>()->anchoredPosition = {540, 1000};
  logo.transform().rotateLocal({0.0f, 0.0f, degrees});
  auto& back = logo.addComponent<Image>();
  back.color = {0.2f, 0.3f, 0.9f, 1.0f};
  back.cornerRadius = 36.0f;
  auto& mark = logo.addComponent<Text>();
  mark.text = "H";
  mark.fontSize = 84.0f;
  mark.alignment = TextAlign::MiddleCenter;
}

TEST(CataloguePageTest, ATurnedLogoOverThePageCostsNoDrawCall) {
  Scene scene;
  render_test::buildCataloguePage(scene);
  addLogo(scene, 0.0f);
  const std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  renderer->attach(scene);
  scene.runFrame();
  const FrameStats upright = renderer->stats();
  EXPECT_EQ(upright.drawCalls, 3);  // the logo joins the menu's call

  GameObject& logo = *scene.findByName("Logo");
  for (const float step : {45.0f, 30.0f, 200.0f}) {
    SCOPED_TRACE(step);
    logo.transform().rotateLocal({0.0f, 0.0f, step});
    scene.runFrame();
    EXPECT_EQ(renderer->stats().drawCalls, upright.drawCalls);
    EXPECT_EQ(renderer->stats().quads, upright.quads);
    EXPECT_EQ(renderer->stats().glyphUploads, 0);
  }
}

}  // namespace
}  // namespace habitaro
