// Golden image of the 3D viewer as the app sets it up (camera, studio set, floor and contact
// shadow) with a piece of the demo furniture fitted and centred, at 360x640.
// scripts/update-goldens rewrites it.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "golden/golden_image.h"
#include "platform/gltf/material_variants.h"
#include "platform/render/headless_renderer.h"
#include "support/offscreen_renderer.h"
#include "support/reference_backend.h"
#include "support/shared_models.h"
#include "support/viewer_stage.h"

namespace habitaro {
namespace {

// The viewer's picture once every mesh and picture is on the GPU.
std::optional<Texture> drawn(testing::ViewerStage& stage) {
  std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  if (!renderer) return std::nullopt;
  return test_support::renderSettledFrame(*renderer, stage.scene, 60);
}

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

  std::optional<Texture> pixels = drawn(stage);
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(golden::GoldenStore::fromEnvironment().check("viewer", *pixels));
}

// The extension sample of 125 instanced cubes: drawn in one call, fitted around all of them, with
// one contact shadow under the whole set.
TEST(GoldenViewer, InstancedCubesFittedInTheStudio) {
  const std::string file =
      std::string(HABITARO_SOURCE_DIR) + "/../shared/models/extensions/simple-instancing.glb";
  std::vector<std::uint8_t> glb = testing::readFileBytes(file);
  if (glb.empty()) GTEST_SKIP() << file << " not present";
  testing::ViewerStage stage(360, 640);
  std::string error;
  GameObject* model = stage.loadTemplate(std::move(glb), &error);
  ASSERT_NE(model, nullptr) << error;
  stage.show(*model);
  stage.frames(180);
  ASSERT_FALSE(stage.controller->activateCenteringScaling);
  std::optional<Texture> pixels = drawn(stage);
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(golden::GoldenStore::fromEnvironment().check("viewer-instancing", *pixels));
}

// The sofa with three fabrics after a switch to its mustard linen.
TEST(GoldenViewer, ASofaSwitchedToAnotherFabric) {
  std::vector<std::uint8_t> glb = testing::readFileBytes(HABITARO_VARIANT_SOFA);
  ASSERT_FALSE(glb.empty());
  testing::ViewerStage stage(360, 640);
  std::string error;
  GameObject* model = stage.loadTemplate(std::move(glb), &error);
  ASSERT_NE(model, nullptr) << error;
  stage.show(*model);
  stage.frames(180);
  ASSERT_EQ(stage.root->childCount(), 1u);
  auto* variants = stage.root->child(0).getComponent<MaterialVariants>();
  ASSERT_NE(variants, nullptr);
  ASSERT_EQ(variants->names.size(), 3u);
  ASSERT_TRUE(variants->choose(2));
  stage.frames(1);
  std::optional<Texture> pixels = drawn(stage);
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(golden::GoldenStore::fromEnvironment().check("viewer-variant", *pixels));
}

}  // namespace
}  // namespace habitaro
