// Golden image of the 3D viewer as the app sets it up (camera, studio set, floor and contact
// shadow) with a piece of the demo furniture fitted and centred, at 360x640.
// scripts/update-goldens rewrites it.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "golden/golden_image.h"
#include "platform/render/headless_renderer.h"
#include "support/offscreen_renderer.h"
#include "support/reference_backend.h"
#include "support/viewer_stage.h"

namespace habitaro {
namespace {

TEST(GoldenViewer, ALoveseatFittedInTheStudio) {
  testing::ReferenceBackend backend;
  testing::ViewerStage stage(360, 640);
  // The demo's "Rabat Loveseat", a plain GLB with fabric and wood.
  std::vector<std::uint8_t> glb =
      testing::downloadBytes(stage.scene, backend.base() + "/models/seed-model-2.glb");
  ASSERT_FALSE(glb.empty());
  std::string error;
  GameObject* model = stage.loadTemplate(std::move(glb), &error);
  ASSERT_NE(model, nullptr) << error;
  stage.show(*model);
  stage.frames(180);  // fitted and centred
  ASSERT_FALSE(stage.controller->activateCenteringScaling);

  std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  for (int i = 0; i < 60; ++i) {
    renderer->render(stage.scene);
    if (renderer->frame().worldStats().waitingRenderers == 0) break;
  }
  ASSERT_EQ(renderer->frame().worldStats().waitingRenderers, 0);
  std::optional<Texture> pixels = renderer->readPixels();
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(golden::GoldenStore::fromEnvironment().check("viewer", *pixels));
}

}  // namespace
}  // namespace habitaro
