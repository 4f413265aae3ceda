// The viewer as the app sets it up fits every model we know within 3 seconds of frame time at 60
// frames per second ("Scaling finished"), and the fitted model fills between 60% and 100% of the
// screen's smaller side (1080 x 1920, portrait): the sample files beside the tree and the
// furniture the reference backend serves (its GLB files and the GLB inside its bundles).

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/bundle/asset_bundle.h"
#include "platform/log.h"
#include "support/reference_backend.h"
#include "support/shared_models.h"
#include "support/viewer_stage.h"

namespace habitaro {
namespace {

constexpr int kFramesPerSecond = 60;
constexpr int kFitFrames = 3 * kFramesPerSecond;

struct Fit {
  std::string name;
  int finishedAtFrame = -1;  // -1: not within kFitFrames
  float fill = 0.0f;
};

// Shows the model in a fresh viewer and watches it for 3 seconds of 1/60 s frames.
Fit fitModel(const std::string& name, std::vector<std::uint8_t> glb, std::string* refusal) {
  testing::ViewerStage stage;
  auto log = std::make_shared<MemoryLogSink>();
  stage.scene.log().addSink(log);
  GameObject* model = stage.loadTemplate(std::move(glb), refusal);
  Fit fit{name};
  if (!model) return fit;
  log->clear();
  stage.show(*model);
  for (int frame = 1; frame <= kFitFrames; ++frame) {
    stage.frames(1);
    if (fit.finishedAtFrame < 0) {
      for (const LogEntry& entry : log->entries()) {
        if (entry.text == "Scaling finished") fit.finishedAtFrame = frame;
      }
      log->clear();
    }
  }
  fit.fill = stage.fill();
  return fit;
}

void expectFitted(const std::vector<Fit>& fits, const char* what) {
  ASSERT_FALSE(fits.empty());
  const Fit* slowest = &fits[0];
  const Fit* smallest = &fits[0];
  const Fit* largest = &fits[0];
  for (const Fit& fit : fits) {
    SCOPED_TRACE(fit.name);
    EXPECT_GT(fit.finishedAtFrame, 0) << "no \"Scaling finished\" within 3 s";
    EXPECT_GE(fit.fill, 0.6f);
    EXPECT_LE(fit.fill, 1.0f);
    if (fit.finishedAtFrame < 0 || fit.finishedAtFrame > slowest->finishedAtFrame) slowest = &fit;
    if (fit.fill < smallest->fill) smallest = &fit;
    if (fit.fill > largest->fill) largest = &fit;
  }
  std::printf("%s: %zu models; slowest fit %.2f s (%s), fill %.3f (%s) to %.3f (%s)\n", what,
              fits.size(), slowest->finishedAtFrame / static_cast<double>(kFramesPerSecond),
              slowest->name.c_str(), smallest->fill, smallest->name.c_str(), largest->fill,
              largest->name.c_str());
}

TEST(ViewerFitting, EverySampleModelFitsWithinThreeSecondsAndFillsTheView) {
  const auto models = testing::sharedModels(HABITARO_SOURCE_DIR);
  HABITARO_REQUIRE_SHARED_MODELS(models);
  std::vector<Fit> fits;
  for (const testing::SharedModel& sample : models) {
    if (sample.negative) continue;
    std::string refusal;
    Fit fit = fitModel(sample.name, testing::readFileBytes(sample.file), &refusal);
    ASSERT_TRUE(refusal.empty()) << sample.name << ": " << refusal;
    // A file without anything to draw (a skin without meshes) gives nothing to fit.
    if (fit.fill == 0.0f) {
      std::printf("%s: nothing to draw, not fitted\n", sample.name.c_str());
      EXPECT_LT(fit.finishedAtFrame, 0);
      continue;
    }
    fits.push_back(std::move(fit));
  }
  expectFitted(fits, "sample models");
}

// The GLB of a bundle's first prefab asset, as the bundle loader picks it.
std::vector<std::uint8_t> bundlePrefab(std::vector<std::uint8_t> archive) {
  auto bundle = AssetBundle::open(std::move(archive));
  if (!bundle.ok()) return {};
  for (const BundleAsset& asset : bundle.value()->assets()) {
    if (asset.kind != BundleAssetKind::Prefab) continue;
    auto bytes = bundle.value()->readAsset(asset.name);
    return bytes.ok() ? std::move(bytes).value() : std::vector<std::uint8_t>{};
  }
  return {};
}

TEST(ViewerFitting, EveryPieceOfOurFurnitureFitsWithinThreeSecondsAndFillsTheView) {
  testing::ReferenceBackend backend;
  Scene downloads;
  std::vector<Fit> fits;
  int refused = 0;
  // The demo catalogue's articles: seed-model-N.glb or seed-bundle-N.bundle, one article without
  // a model and one whose file is cut short.
  for (int article = 1; article <= 80; ++article) {
    const std::string number = std::to_string(article);
    std::vector<std::uint8_t> glb =
        testing::downloadBytes(downloads, backend.base() + "/models/seed-model-" + number + ".glb");
    std::string name = "seed-model-" + number + ".glb";
    if (glb.empty()) {
      glb = bundlePrefab(testing::downloadBytes(
          downloads, backend.base() + "/models/seed-bundle-" + number + ".bundle"));
      name = "seed-bundle-" + number + ".bundle";
    }
    if (glb.empty()) continue;
    std::string refusal;
    Fit fit = fitModel(name, std::move(glb), &refusal);
    if (!refusal.empty()) {
      ++refused;  // the broken file
      continue;
    }
    fits.push_back(std::move(fit));
  }
  EXPECT_EQ(refused, 1);
  EXPECT_GE(fits.size(), 60u);
  expectFitted(fits, "furniture");
}

}  // namespace
}  // namespace habitaro
