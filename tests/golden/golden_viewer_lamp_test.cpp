// Golden image of the 3D viewer with the demo's black arc floor lamp, at 360x640: a heavy round
// base on the floor, a stem that bends forward over it and a dome shade hanging half a metre in
// front of the base. Its contact shadow lies under the base, not under the shade high above the
// floor; the test finds the darkest floor pixel and checks that it lies under the base.
// scripts/update-goldens rewrites the picture.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "golden/golden_image.h"
#include "platform/render/headless_renderer.h"
#include "support/floor_shadow.h"
#include "support/offscreen_renderer.h"
#include "support/reference_backend.h"
#include "support/viewer_stage.h"

namespace habitaro {
namespace {

// The box on screen (pixels, rows from the bottom) round the model's vertices that lie within
// `share` of its height above its lowest point.
struct ScreenBox {
  glm::vec2 low{std::numeric_limits<float>::max()};
  glm::vec2 high{std::numeric_limits<float>::lowest()};
  bool holds(glm::vec2 pixel, float slack) const {
    return pixel.x >= low.x - slack && pixel.x <= high.x + slack && pixel.y >= low.y - slack &&
           pixel.y <= high.y + slack;
  }
};

ScreenBox footprintOfTheBottom(testing::ViewerStage& stage, float share) {
  float bottom = std::numeric_limits<float>::max();
  float top = std::numeric_limits<float>::lowest();
  const auto eachVertex = [&](auto visit) {
    forEachActiveObject(*stage.root, [&](const GameObject& object) {
      for (const Renderer* renderer : object.getComponents<Renderer>()) {
        if (!renderer->mesh) continue;
        const glm::mat4 world = object.transform().localToWorld();
        for (const glm::vec3& p : renderer->mesh->positions)
          visit(glm::vec3(world * glm::vec4(p, 1.0f)));
      }
    });
  };
  eachVertex([&](glm::vec3 p) {
    bottom = std::min(bottom, p.y);
    top = std::max(top, p.y);
  });
  const Camera& camera = *stage.controller->camera;
  const glm::vec2 size(static_cast<float>(stage.scene.screen().width),
                       static_cast<float>(stage.scene.screen().height));
  const glm::mat4 toClip =
      camera.projectionMatrix(static_cast<int>(size.x), static_cast<int>(size.y)) *
      camera.viewMatrix();
  ScreenBox box;
  eachVertex([&](glm::vec3 p) {
    if (p.y > bottom + share * (top - bottom)) return;
    const glm::vec4 clip = toClip * glm::vec4(p, 1.0f);
    const glm::vec2 pixel = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * size;
    box.low = glm::min(box.low, pixel);
    box.high = glm::max(box.high, pixel);
  });
  return box;
}

TEST(GoldenViewerLamp, AnArcLampsShadowIsDarkestUnderItsBase) {
  testing::ReferenceBackend backend;
  testing::ViewerStage stage(360, 640);
  std::vector<std::uint8_t> glb =
      testing::downloadBytes(stage.scene, backend.base() + "/models/seed-model-55.glb");
  ASSERT_FALSE(glb.empty());
  std::string error;
  GameObject* model = stage.loadTemplate(std::move(glb), &error);
  ASSERT_NE(model, nullptr) << error;
  stage.show(*model);
  stage.frames(180);  // fitted and centred
  ASSERT_FALSE(stage.controller->activateCenteringScaling);
  // The base: what lies in the lowest 3 % of the lamp's height (its vertices go to the GPU below).
  const ScreenBox base = footprintOfTheBottom(stage, 0.03f);
  ASSERT_LT(base.low.x, base.high.x);

  std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  const auto draw = [&] { return test_support::renderSettledFrame(*renderer, stage.scene, 60); };
  const std::optional<Texture> shown = draw();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(golden::GoldenStore::fromEnvironment().check("viewer-lamp", *shown));

  // The same frame without the shadow, and without the lamp: the floor is where those two agree,
  // and the shadow is how much darker the shown frame is there.
  forEachActiveObject(*stage.root, [](const GameObject& object) {
    for (Renderer* renderer : object.getComponents<Renderer>())
      renderer->castShadows = false;
  });
  const std::optional<Texture> unshadowed = draw();
  GameObject& lamp = stage.root->child(stage.root->childCount() - 1);
  lamp.setActive(false);
  const std::optional<Texture> bare = draw();
  ASSERT_TRUE(unshadowed && bare);

  const testing::FloorShadow shadow = testing::darkestFloorShadow(*shown, *unshadowed, *bare);
  const int darkest = shadow.darkness;
  const glm::vec2 darkestAt = shadow.at;
  EXPECT_GT(darkest, 60) << "a contact shadow under the lamp";
  EXPECT_TRUE(base.holds(darkestAt, 2.0f))
      << "the darkest floor pixel (" << darkestAt.x << ", " << darkestAt.y
      << ") is not under the base, (" << base.low.x << ", " << base.low.y << ") to (" << base.high.x
      << ", " << base.high.y << ")";
}

}  // namespace
}  // namespace habitaro
