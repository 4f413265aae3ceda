// The loader's verdict on every sample file beside the tree is the one its README's table gives:
// the files marked NEGATIVE refused with a reason, every other one loaded with its pictures.

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/gltf/glb_loader.h"
#include "support/shared_models.h"

namespace habitaro::gltf {
namespace {

TEST(SharedModels, VerdictsMatchTheTable) {
  const auto models = habitaro::testing::sharedModels(HABITARO_SOURCE_DIR);
  HABITARO_REQUIRE_SHARED_MODELS(models);
  int refused = 0;
  for (const auto& sample : models) {
    SCOPED_TRACE(sample.name);
    const std::vector<std::uint8_t> bytes = habitaro::testing::readFileBytes(sample.file);
    ASSERT_FALSE(bytes.empty());
    const Result<ModelData> model = loadGlb(bytes);
    if (sample.negative) {
      EXPECT_FALSE(model.ok());
      EXPECT_FALSE(model.error().empty());
      ++refused;
      continue;
    }
    ASSERT_TRUE(model.ok()) << model.error();
    for (const ImageData& image : model->images) {
      EXPECT_NE(image.picture, nullptr) << image.error;
    }
    for (const MeshData& mesh : model->meshes) {
      for (const PrimitiveData& primitive : mesh.primitives) {
        EXPECT_FALSE(primitive.indices.empty());
      }
    }
  }
  EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace habitaro::gltf
