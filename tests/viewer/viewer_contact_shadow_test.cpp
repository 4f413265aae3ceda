// The app's own viewer, entered from an article page as a user does, with the model the app
// downloads for it (the demo's crib, fitted to the view at a scale of thousands): the floor under
// the model is darker than the same floor drawn without the model's contact shadow.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "content/model_tree.h"
#include "platform/render/headless_renderer.h"
#include "platform/world/mesh_renderer.h"
#include "support/app_fixture.h"
#include "support/floor_shadow.h"
#include "support/offscreen_renderer.h"
#include "support/reference_backend.h"
#include "viewer/vr_object_controller.h"

namespace habitaro {
namespace {

class ViewerContactShadowTest : public testing::AppFixture {};

TEST_F(ViewerContactShadowTest, TheFloorUnderADownloadedModelIsDarkerThanTheBareFloor) {
  testing::ReferenceBackend backend;
  AppLaunch settings = launchSettings();
  settings.screen.width = 540;
  settings.screen.height = 960;
  settings.settings.endpoint = backend.endpoint();
  launch(settings);
  std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  for (const char* button :
       {"FirstPageUI/Click_Log_as_a_Guest", "UIButtomMenu/GoHome",
        "StoresPageUI/ContentHolderUI/#0", "ByRoomPageUI/Click_Room_Type:2",
        "ArticlesPageUI/ContentHolderUI/#0", "ArticlePageUI/Click_addArticleToScene:2"}) {
    tap(button);
    ASSERT_TRUE(settle(30.0)) << button;
  }
  GameObject& root = *host_->app().myArApi->VrSceneHolder;
  auto* controller = root.getComponent<VRObjectController>();
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(runUntil(
      [&] { return root.childCount() == 1 && !controller->activateCenteringScaling; }, 30.0));
  frames(60);  // centred

  const auto draw = [&] { return test_support::renderSettledFrame(*renderer, scene(), 60); };
  const std::optional<Texture> shown = draw();
  forEachActiveObject(root, [](const GameObject& object) {
    for (Renderer* each : object.getComponents<Renderer>())
      each->castShadows = false;
  });
  const std::optional<Texture> unshadowed = draw();
  // Drawn without a frame in between: the set and the camera stay where the model put them.
  root.child(0).setActive(false);
  const std::optional<Texture> bare = draw();
  ASSERT_TRUE(shown && unshadowed && bare);

  EXPECT_GT(testing::darkestFloorShadow(*shown, *unshadowed, *bare).darkness, 60)
      << "a contact shadow under the model";
}

}  // namespace
}  // namespace habitaro
