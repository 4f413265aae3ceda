// Golden image of the camera view in the built-in room at 360x640: the room drawn as the camera
// picture (floor, walls, window, furniture) and the visuals of the floor and the coffee table
// once both are found, 2.5 s into the session while a model waits to be placed, with the placement
// reticle where the middle of the view meets the rug. The overlays of the camera view are left out
// (the canvas is switched off for the frame): they have tests of their own, and this frame pins
// what the room, the plane visuals and the reticle look like. scripts/update-goldens rewrites it.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "golden/golden_ar_fixture.h"
#include "golden/golden_image.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/render/headless_renderer.h"
#include "support/offscreen_renderer.h"

namespace habitaro {
namespace {

class GoldenArTest : public golden::ArFixture {};

TEST_F(GoldenArTest, TheBuiltInRoomWithItsFloorAndTableFound) {
  std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  launchInTheRoom();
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

}  // namespace
}  // namespace habitaro
