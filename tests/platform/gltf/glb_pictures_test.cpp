// Pictures of a model decode on workers into textures of the runtime's convention (rows bottom
// to top); one over the limits or damaged leaves its image with an error and the model usable.

#include <webp/encode.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/gltf/glb_loader.h"
#include "platform/gltf/picture_decoding.h"
#include "platform/image/picture_codec.h"
#include "support/glb_writer.h"

namespace habitaro::gltf {
namespace {

using habitaro::testing::GlbWriter;
using ::testing::HasSubstr;

// Fills every fourth byte, the alpha, with 255 and the rest with i * 37 % 251, so the first pixel
// is 0, 37, 74, 255. Full opacity matters twice: JPEG has no alpha to carry, and lossless WebP may
// by default change the colour under transparent pixels, which would break the exact comparison.
// In a 5x3 picture the second row starts at byte 20 with 238 rather than 0, so swapped rows show
// up.
Texture testPicture(int width, int height) {
  Texture picture{width, height, std::vector<std::uint8_t>(std::size_t(width) * height * 4), ""};
  for (std::size_t i = 0; i < picture.rgba.size(); ++i) {
    picture.rgba[i] = i % 4 == 3 ? 255 : static_cast<std::uint8_t>(i * 37 % 251);
  }
  return picture;
}

std::vector<std::uint8_t> encodeWebp(const Texture& picture) {
  // WebP rows run top to bottom.
  std::vector<std::uint8_t> topDown(picture.rgba.size());
  const std::size_t row = std::size_t(picture.width) * 4;
  for (int y = 0; y < picture.height; ++y) {
    // With height 3, output row 0 is read from row 2, row 1 from itself and row 2 from row 0.
    std::copy_n(picture.rgba.data() + (picture.height - 1 - y) * row, row,
                topDown.data() + y * row);
  }
  std::uint8_t* output = nullptr;
  const std::size_t size = WebPEncodeLosslessRGBA(topDown.data(), picture.width, picture.height,
                                                  static_cast<int>(row), &output);
  // The encoder returns size 0 on failure, which gives an empty vector here.
  std::vector<std::uint8_t> bytes(output, output + size);
  // The buffer came from libwebp's allocator, so it must go back through WebPFree, and only after
  // the copy.
  WebPFree(output);
  return bytes;
}

// A model whose images are these encoded pictures, in this order.
std::vector<std::uint8_t> modelWithPictures(const std::vector<std::vector<std::uint8_t>>& files) {
  GlbWriter writer;
  int index = 0;
  for (const auto& file : files) {
    // No mimeType is written, so the format has to be found without the JSON's help.
    writer.json()["images"].push_back(
        {{"bufferView", writer.addView(file)}, {"name", "picture" + std::to_string(index++)}});
  }
  return writer.glb();
}

TEST(GlbPictures, DecodesPngJpegAndWebpIntoBottomUpTextures) {
  const Texture picture = testPicture(5, 3);
  const auto glb =
      modelWithPictures({encodePng(picture), encodeJpeg(picture, 95), encodeWebp(picture)});
  Result<ModelData> model = parseGlb(glb);
  ASSERT_TRUE(model.ok()) << model.error();
  // The JSON named no type, so this one was worked out while parsing.
  EXPECT_EQ(model->images[2].mimeType, "image/webp");
  decodeTextures(model.value(), {}, 3);
  for (const ImageData& image : model->images) {
    SCOPED_TRACE(image.name);
    ASSERT_NE(image.picture, nullptr) << image.error;
    EXPECT_EQ(image.picture->name, image.name);
    EXPECT_EQ(image.picture->width, 5);
    EXPECT_EQ(image.picture->height, 3);
    // Once decoded, an image no longer holds its encoded bytes.
    EXPECT_EQ(image.encoded, nullptr);
  }
  // Compared byte for byte with the bottom-up source, so a missing flip would fail. Only PNG and
  // WebP can be held to this; JPEG at index 1 is lossy, and just its size is checked above.
  EXPECT_EQ(model->images[0].picture->rgba, picture.rgba);
  EXPECT_EQ(model->images[2].picture->rgba, picture.rgba);
}

TEST(GlbPictures, APictureOverTheLimitsOrDamagedFailsAloneBeforeDecoding) {
  // Three cases in order: a side of 64 against the limit of 32, a picture that fits, and the start
  // of a PNG signature followed by junk.
  const auto glb = modelWithPictures({encodePng(testPicture(64, 8)),
                                      encodePng(testPicture(8, 8)),
                                      {0x89, 'P', 'N', 'G', 1, 2, 3}});
  LoadLimits limits;
  limits.maxTextureSide = 32;
  Result<ModelData> model = parseGlb(glb, limits);
  ASSERT_TRUE(model.ok()) << model.error();
  decodeTextures(model.value(), limits);
  EXPECT_EQ(model->images[0].picture, nullptr);
  EXPECT_THAT(model->images[0].error, HasSubstr("64x8 exceeds the texture side limit of 32"));
  EXPECT_NE(model->images[1].picture, nullptr) << model->images[1].error;
  EXPECT_EQ(model->images[2].picture, nullptr);
  EXPECT_FALSE(model->images[2].error.empty());

  // Resetting drops the side limit of 32, which would otherwise refuse the 64x8 picture before its
  // bytes were counted.
  limits = LoadLimits{};
  // The first fits with its mipmaps and its CPU copy, then nothing more.
  limits.maxPictureBytes = mipmappedPictureBytes(64, 8) + 64 * 8 * 4 + 100;
  // The budget is shared by the model's images. After the first takes its part, 100 bytes remain,
  // while the 8x8 picture needs 8 * 8 * 4 = 256 for its pixels alone.
  model = loadGlb(glb, limits);
  ASSERT_TRUE(model.ok()) << model.error();
  EXPECT_NE(model->images[0].picture, nullptr);
  EXPECT_THAT(model->images[1].error, HasSubstr("would exceed the limit"));
}

TEST(GlbPictures, LoadGlbGivesWhatParseAndDecodeGive) {
  const std::vector<std::uint8_t> glb = habitaro::testing::makeFurnitureModel(2000, 3, 64);
  Result<ModelData> stepwise = parseGlb(glb);
  ASSERT_TRUE(stepwise.ok()) << stepwise.error();
  decodeTextures(stepwise.value());
  const Result<ModelData> together = loadGlb(glb, {}, 2);
  ASSERT_TRUE(together.ok()) << together.error();
  // Must stop the test on a mismatch, since the loop indexes both lists with the same m.
  ASSERT_EQ(together->meshes.size(), stepwise->meshes.size());
  for (std::size_t m = 0; m < together->meshes.size(); ++m) {
    EXPECT_EQ(together->meshes[m].primitives[0].positions,
              stepwise->meshes[m].primitives[0].positions);
    EXPECT_EQ(together->meshes[m].primitives[0].indices, stepwise->meshes[m].primitives[0].indices);
  }
  ASSERT_NE(together->images[0].picture, nullptr);
  EXPECT_EQ(together->images[0].picture->rgba, stepwise->images[0].picture->rgba);
}

TEST(GlbPictures, AGeometryFaultWhilePicturesDecodeOnWorkersFailsTheLoad) {
  // Two pictures of a megabyte each are enough for workers; the mesh indexes a missing vertex.
  GlbWriter writer;
  // Decoded, each picture is 512 * 512 * 4 = 1,048,576 bytes.
  const std::vector<std::uint8_t> png = encodePng(testPicture(512, 512));
  for (int i = 0; i < 2; ++i)
    writer.json()["images"].push_back({{"bufferView", writer.addView(png)}});
  // Three vertices allow indices 0 to 2, so 3 is the first one out of range.
  writer.addMesh({{"attributes", {{"POSITION", writer.addFloats(std::vector<glm::vec3>(3))}}},
                  {"indices", writer.addIndices({0, 1, 3})}});
  // Both pictures are sound, so the error can come only from the mesh. Unlike a bad picture, bad
  // geometry fails the whole load.
  const Result<ModelData> model = loadGlb(writer.glb(), {}, 4);
  ASSERT_FALSE(model.ok());
  EXPECT_THAT(model.error(), HasSubstr("index 3 out of range (3 vertices)"));
}

}  // namespace
}  // namespace habitaro::gltf
