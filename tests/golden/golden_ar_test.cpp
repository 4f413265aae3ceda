// Golden images of the camera view in the built-in room at 360x640. The first: the room drawn as
// the camera picture (floor, walls, window, furniture) and the visuals of the floor and the coffee
// table once both are found, 2.5 s into the session while a model waits to be placed. The overlays
// of the camera view are left out (the canvas is switched off for the frame): they have tests of
// their own, and this frame pins what the room and the plane visuals look like. The second: a model
// placed and selected, with the overlay. scripts/update-goldens rewrites them.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ar/ar_tap_to_place.h"
#include "ar/object_select_and_move.h"
#include "golden/golden_image.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/render/headless_renderer.h"
#include "support/app_fixture.h"
#include "support/offscreen_renderer.h"
#include "support/reference_backend.h"

namespace habitaro {
namespace {

class GoldenArTest : public testing::AppFixture {};

TEST_F(GoldenArTest, TheBuiltInRoomWithItsFloorAndTableFound) {
  std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  AppLaunch settings = launchSettings();
  settings.screen.width = 360;
  settings.screen.height = 640;
  launch(settings);
  ui().SwitchBackAndToAr(false);
  // The planes show while a model waits to be placed.
  GameObject& waiting = scene().createObject("Waiting");
  waiting.setActive(false);
  host_->app().myArApi->artp->SetObjectToInstantiateTo(waiting);
  frames(150);  // 2.5 s of the session
  const ArPlaneManager& planes = *host_->app().arPlaneManager;
  ASSERT_EQ(planes.trackables().size(), 2u);
  ASSERT_TRUE(planes.trackablesShown());

  object("Canvas").setActive(false);
  std::optional<Texture> pixels = test_support::renderSettledFrame(*renderer, scene());
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(golden::GoldenStore::fromEnvironment().check("ar-planes", *pixels));
}

// The demo's loveseat placed on the floor of the built-in room and selected, half a second into its
// bobbing, with the camera view's overlay: the tool row with the remove button, the model's size
// beside it and the hint on the gestures.
TEST_F(GoldenArTest, ALoveseatPlacedAndSelectedInTheBuiltInRoom) {
  std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  testing::ReferenceBackend backend;
  AppLaunch settings = launchSettings();
  settings.screen.width = 360;
  settings.screen.height = 640;
  settings.settings.endpoint = backend.endpoint();
  launch(settings);
  ui().SwitchBackAndToAr(false);
  host_->app().myArApi->loadArArticle(backend.base() + "/models/seed-model-2.glb");
  auto& placement = dynamic_cast<ArTapToPlace&>(*host_->app().myArApi->artp);
  ASSERT_TRUE(runUntil([&] { return bool(placement.gameObjectToInstantiate); }));
  frames(150);  // the floor is found and the scanning hint is gone
  scene().input().touchDown(0, glm::vec2(180.0f, 390.0f));
  frames(1);
  scene().input().touchUp(0);
  frames(30);
  ASSERT_TRUE(host_->app().selection->selectedObj);

  for (int attempt = 0; attempt < 4; ++attempt) {
    renderer->render(scene());
    if (renderer->frame().worldStats().waitingRenderers == 0) break;
  }
  ASSERT_EQ(renderer->frame().worldStats().waitingRenderers, 0);
  std::optional<Texture> pixels = renderer->readPixels();
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(golden::GoldenStore::fromEnvironment().check("ar-placed", *pixels));
}

}  // namespace
}  // namespace habitaro
