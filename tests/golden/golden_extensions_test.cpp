// Golden images of the material extension samples beside the source tree
// (../shared/models/extensions) in the 3D viewer as the app sets it up, at 360x640: clearcoat,
// transmission with volume and roughness, attenuation through thick glass, and specular strength
// and colour. Skipped when the samples are absent. scripts/update-goldens rewrites them.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "golden/golden_image.h"
#include "platform/render/headless_renderer.h"
#include "support/offscreen_renderer.h"
#include "support/shared_models.h"
#include "support/viewer_stage.h"

namespace habitaro {
namespace {

struct ExtensionSample {
  const char* file;    // under ../shared/models/extensions
  const char* golden;  // tests/golden/<golden>.png
};

class GoldenExtensions : public ::testing::TestWithParam<ExtensionSample> {};

TEST_P(GoldenExtensions, SampleInTheViewer) {
  const std::optional<std::filesystem::path> folder =
      testing::sharedModelsFolder(HABITARO_SOURCE_DIR);
  if (!folder) {
    std::printf("skipped: ../shared/models not present\n");
    GTEST_SKIP() << "../shared/models not present";
  }
  testing::ViewerStage stage(360, 640);
  std::string error;
  GameObject* model =
      stage.loadTemplate(testing::readFileBytes(*folder / "extensions" / GetParam().file), &error);
  ASSERT_NE(model, nullptr) << error;
  stage.show(*model);
  stage.frames(180);  // fitted and centred
  ASSERT_FALSE(stage.controller->activateCenteringScaling);

  std::unique_ptr<HeadlessRenderer> renderer = test_support::makeOffscreenRenderer();
  ASSERT_TRUE(renderer);
  std::optional<Texture> pixels = test_support::renderSettledFrame(*renderer, stage.scene, 60);
  ASSERT_TRUE(pixels);
  EXPECT_TRUE(golden::GoldenStore::fromEnvironment().check(GetParam().golden, *pixels));
}

INSTANTIATE_TEST_SUITE_P(
    GoldenSamples, GoldenExtensions,
    ::testing::Values(ExtensionSample{"ClearCoatTest.glb", "extension-clearcoat"},
                      ExtensionSample{"TransmissionRoughnessTest.glb", "extension-transmission"},
                      ExtensionSample{"AttenuationTest.glb", "extension-attenuation"},
                      ExtensionSample{"SpecularTest.glb", "extension-reflectance"}),
    [](const ::testing::TestParamInfo<ExtensionSample>& info) {
      std::string name = info.param.golden;
      std::erase(name, '-');
      return name;
    });

}  // namespace
}  // namespace habitaro
