// Models whose textures come through KHR_texture_basisu: the KTX2 picture is transcoded to ETC2
// blocks, uploaded as they are and drawn like the PNG it was made from.

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/gltf/glb_loader.h"
#include "platform/gltf/gltf_import.h"
#include "platform/render/headless_renderer.h"
#include "support/offscreen_renderer.h"
#include "support/sample_models.h"
#include "support/shared_models.h"

namespace habitaro {
namespace {

using namespace gltf;

const std::filesystem::path kData = std::filesystem::path(HABITARO_SOURCE_DIR) / "tests/data/ktx2";

std::vector<std::uint8_t> dataFile(const std::string& name) {
  return testing::readFileBytes(kData / name);
}

TEST(GlbBasisu, TheRequiredExtensionLoadsAsEtc2BlocksWithTheFilesMipmaps) {
  const Result<ModelData> model = loadGlb(dataFile("quad_basisu.glb"));
  ASSERT_TRUE(model.ok()) << model.error();
  ASSERT_EQ(model->images.size(), 1u);
  const ImageData& image = model->images[0];
  EXPECT_EQ(image.mimeType, "image/ktx2");
  EXPECT_TRUE(image.error.empty()) << image.error;
  EXPECT_EQ(image.picture, nullptr);
  ASSERT_NE(image.compressed, nullptr);
  EXPECT_EQ(image.compressed->format, BlockFormat::Etc2Rgb);
  EXPECT_EQ(image.compressed->levels.size(), 7u);
  EXPECT_EQ(image.compressed->bytes(),
            64u * 64 / 2 + 32 * 32 / 2 + 16 * 16 / 2 + 8 * 8 / 2 + 4 * 4 / 2 + 8 + 8);
  EXPECT_EQ(image.encoded, nullptr);
}

TEST(GlbBasisu, ADamagedKtx2PictureFailsAloneAndTheModelLoads) {
  std::vector<std::uint8_t> glb = dataFile("quad_basisu.glb");
  // The KTX2 file is the last thing in the binary chunk; cutting into its largest level (which
  // it keeps last) leaves the GLB whole but the picture short.
  const std::size_t ktx2 = glb.size() - dataFile("etc1s_rgb.ktx2").size() - 3;
  const std::size_t levelIndex0 = ktx2 + 80;
  glb[levelIndex0 + 8] = 0xFF;  // level 0's byteLength, now past the file's end
  const Result<ModelData> model = loadGlb(glb);
  ASSERT_TRUE(model.ok()) << model.error();
  EXPECT_EQ(model->images[0].compressed, nullptr);
  EXPECT_NE(model->images[0].error.find("KTX2 level 0"), std::string::npos)
      << model->images[0].error;
  EXPECT_EQ(model->meshes.size(), 1u);
}

class GlbBasisuDrawing : public ::testing::Test {
 protected:
  static constexpr int kSide = 128;

  // The quad of `file` filling most of the view, drawn once all is on the GPU.
  Texture draw(const std::string& file) {
    Scene scene;
    scene.screen().width = kSide;
    scene.screen().height = kSide;
    GameObject& holder = scene.createObject("Holder");
    Component& runner = holder.addComponent<Component>();
    auto import = std::make_shared<GltfImport>(scene);
    runToEnd(scene, runner, import->load(dataFile(file)));
    EXPECT_EQ(import->state(), GltfImport::State::Loaded) << import->error();
    GameObject& model = scene.createObject("Model");
    runToEnd(scene, runner, import->instantiateMainScene(model));
    import->dispose();
    sample_models::lookAt(scene, {0.0f, 0.0f, -2.6f}, {0.0f, 0.0f, 0.0f}, 45.0f);
    std::optional<Texture> frame = test_support::renderSettledFrame(*renderer, scene, 30);
    // The block uploads (every level, the 2x2 and 1x1 ones too) must be ones GL accepts.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return frame ? std::move(*frame) : Texture{};
  }

  static void runToEnd(Scene& scene, Component& runner, Routine routine) {
    RoutineHandle handle = runner.startRoutine(std::move(routine));
    for (int frames = 0; handle.running() && frames < 20000; ++frames) {
      scene.runFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_FALSE(handle.running()) << "the routine did not end";
  }

  void SetUp() override {
    renderer = test_support::makeOffscreenRenderer();
    ASSERT_TRUE(renderer);
  }
  std::unique_ptr<HeadlessRenderer> renderer;
};

// Drawn upright and unmirrored: a picture turned over (rows top first taken as bottom first)
// or with its blocks misread would differ from the PNG's frame by far more than ETC1S loses.
TEST_F(GlbBasisuDrawing, DrawsAsThePngItWasMadeFrom) {
  const Texture fromPng = draw("quad_png.glb");
  const Texture fromKtx2 = draw("quad_basisu.glb");
  ASSERT_EQ(fromPng.rgba.size(), std::size_t(kSide) * kSide * 4);
  ASSERT_EQ(fromKtx2.rgba.size(), fromPng.rgba.size());
  double difference = 0;
  double flippedDifference = 0;
  const std::size_t stride = std::size_t(kSide) * 4;
  for (std::size_t i = 0; i < fromPng.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    const std::size_t row = i / stride;
    const std::size_t mirrored = (kSide - 1 - row) * stride + i % stride;
    difference += std::abs(int(fromPng.rgba[i]) - int(fromKtx2.rgba[i]));
    flippedDifference += std::abs(int(fromPng.rgba[mirrored]) - int(fromKtx2.rgba[i]));
  }
  const double texels = double(kSide) * kSide * 3;
  // ETC1S loses about 10 a channel on this picture (the encoder's own figure); turned over, the
  // frames differ by about 80.
  EXPECT_LT(difference / texels, 10.5);
  EXPECT_GT(flippedDifference / texels, 40.0);
}

}  // namespace
}  // namespace habitaro
