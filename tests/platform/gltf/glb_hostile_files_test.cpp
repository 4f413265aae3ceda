// Files made to cost the loader what their declarations claim (tests/support/hostile_glb.h, the
// small versions the fuzz corpora keep): each loads or is refused as the limits say, reading only
// what it uses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "platform/gltf/glb_loader.h"
#include "platform/gltf/glb_writer.h"
#include "platform/gltf/model_resources.h"
#include "platform/gltf/picture_decoding.h"
#include "support/hostile_glb.h"

namespace habitaro::gltf {
namespace {

using habitaro::testing::HostileGlb;
using ::testing::HasSubstr;

struct HostileCase {
  HostileGlb kind;
  LoadLimits limits;
  const char* refusal;  // null: it loads, and `check` looks at what it loaded
  std::function<void(const ModelData&)> check;
};

std::vector<std::uint8_t> smallFile(HostileGlb kind) {
  for (const habitaro::testing::HostileFile& file : habitaro::testing::hostileFiles(false)) {
    if (file.kind == kind) return habitaro::testing::makeHostileGlb(kind, file.size);
  }
  return {};
}

const std::vector<HostileCase>& cases() {
  static const std::vector<HostileCase> kCases{
      {HostileGlb::SharedImageView,
       {},
       nullptr,
       [](const ModelData& model) {
         ASSERT_EQ(model.images.size(), 1000u);
         ASSERT_NE(model.images[0].picture, nullptr) << model.images[0].error;
         for (const ImageData& image : model.images)
           EXPECT_EQ(image.picture, model.images[0].picture);  // decoded once for all
       }},
      // 16M declared matrices without data, one joint: a 1 MiB budget is plenty for what is used.
      {HostileGlb::InverseBindMatrices,
       {.maxDecodedBytes = 1u << 20},
       nullptr,
       [](const ModelData& model) {
         ASSERT_EQ(model.skins.size(), 1u);
         EXPECT_EQ(model.skins[0].inverseBindMatrices.size(), 1u);
       }},
      {HostileGlb::MeshoptClaim, {}, "buffer view 1: decoded data exceeds the limit", {}},
      {HostileGlb::MorphTargets,
       {},
       nullptr,
       [](const ModelData& model) {
         const PrimitiveData& primitive = model.meshes[0].primitives[0];
         ASSERT_EQ(primitive.targets.size(), 50u);
         for (const MorphTargetData& target : primitive.targets)
           EXPECT_TRUE(target.positions.empty());  // zeros displace nothing: nothing allocated
       }},
      {HostileGlb::SkinJoints,
       {},
       nullptr,
       [](const ModelData& model) {
         EXPECT_EQ(model.skins[0].joints.size(), 100'000u);
         EXPECT_EQ(model.skins[0].inverseBindMatrices.size(), 100'000u);
       }},
      // 100,000 joints take an index and a matrix each: 6.8 MB, over a 6 MiB budget.
      {HostileGlb::SkinJoints, {.maxDecodedBytes = 6u << 20}, "skin 0: decoded data exceeds", {}},
      {HostileGlb::JsonChunk,
       {.maxJsonBytes = 100'000},
       "bytes exceeds the limit of 100000 bytes",
       {}},
      // The parsed document counts: 150,000 array entries are far over a 2 MiB budget.
      {HostileGlb::JsonChunk,
       {.maxDecodedBytes = 2u << 20},
       "JSON chunk: decoded data exceeds the limit",
       {}},
      {HostileGlb::DeepChain,
       {},
       nullptr,
       [](const ModelData& model) {
         ASSERT_EQ(model.nodes.size(), 15'000u);
         EXPECT_EQ(model.nodes.back().parent, 14'998);
         EXPECT_EQ(model.nodes.back().mesh, 0);
       }},
      {HostileGlb::Pictures,
       {},
       nullptr,
       [](const ModelData& model) {
         ASSERT_EQ(model.images.size(), 4u);
         for (const ImageData& image : model.images) {
           EXPECT_EQ(image.picture, nullptr);
           EXPECT_THAT(image.error, HasSubstr("decoded pictures would exceed the limit"));
         }
       }},
      {HostileGlb::SharedDraco,
       {},
       nullptr,
       [](const ModelData& model) {
         const std::vector<PrimitiveData>& primitives = model.meshes[0].primitives;
         ASSERT_EQ(primitives.size(), 200u);
         EXPECT_EQ(primitives[0].positions.size(), 400u);
         for (const PrimitiveData& primitive : primitives) {
           EXPECT_EQ(primitive.positions, primitives[0].positions);
           EXPECT_EQ(primitive.indices, primitives[0].indices);
         }
       }},
  };
  return kCases;
}

TEST(GlbHostileFiles, LoadOrAreRefusedAsTheLimitsSayReadingOnlyWhatIsUsed) {
  for (const HostileCase& c : cases()) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    const std::vector<std::uint8_t> file = smallFile(c.kind);
    const Result<ModelData> model = loadGlb(file, c.limits);
    if (c.refusal) {
      ASSERT_FALSE(model.ok());
      EXPECT_THAT(model.error(), HasSubstr(c.refusal));
    } else {
      ASSERT_TRUE(model.ok()) << model.error();
      c.check(model.value());
    }
  }
}

// `meshes` nodes, each with a mesh of one triangle, all in the scene (and the first node listed
// there `repeats` more times), as a model exported without merging is.
std::vector<std::uint8_t> manyMeshModel(int meshes, int repeats = 0) {
  GlbWriter writer;
  const int positions = writer.addFloats(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  const int indices = writer.addIndices({0, 1, 2});
  const nlohmann::json primitive = {{"attributes", {{"POSITION", positions}}},
                                    {"indices", indices}};
  for (int i = 0; i < meshes; ++i) {
    writer.json()["meshes"].push_back({{"primitives", {primitive}}});
    writer.json()["nodes"].push_back({{"mesh", i}});
    writer.json()["scenes"][0]["nodes"].push_back(i);
  }
  for (int i = 0; i < repeats; ++i)
    writer.json()["scenes"][0]["nodes"].push_back(0);
  return writer.glb();
}

// The byte budget counts what a file costs, not more: 100,000 meshes (an 8 MB file, about 115 MB
// in memory while it loads) fit it, once the drawn parts' limit lets them.
TEST(GlbHostileFiles, AModelOfAHundredThousandMeshesFitsTheByteBudget) {
  const Result<ModelData> model = parseGlb(manyMeshModel(100'000), {.maxDrawnParts = 100'000});
  ASSERT_TRUE(model.ok()) << model.error();
  EXPECT_EQ(model->meshes.size(), 100'000u);
}

// Every drawn part costs each frame, so the main scene's parts are limited before any geometry is
// decoded; a node the scene lists again is built (and drawn) once, and counts once.
TEST(GlbHostileFiles, TheMainSceneDrawsAtMostTheLimitOfParts) {
  const LoadLimits limits{.maxDrawnParts = 1'000};
  EXPECT_TRUE(parseGlb(manyMeshModel(1'000, 50'000), limits).ok());
  const Result<ModelData> over = parseGlb(manyMeshModel(1'001), limits);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error(), "the main scene draws 1001 mesh parts, more than the limit of 1000");
}

TEST(GlbHostileFiles, ImagesNamingOneViewShareOneCopyOfItsBytes) {
  const Result<ModelData> model = parseGlb(smallFile(HostileGlb::SharedImageView));
  ASSERT_TRUE(model.ok()) << model.error();
  ASSERT_NE(model->images[0].encoded, nullptr);
  for (const ImageData& image : model->images)
    EXPECT_EQ(image.encoded, model->images[0].encoded);
}

TEST(GlbHostileFiles, ALoadAskedToStopEndsWithASayingSo) {
  std::stop_source stop;
  stop.request_stop();
  const Result<ModelData> model =
      loadGlb(smallFile(HostileGlb::SharedDraco), {}, 0, LoadControl{stop.get_token(), {}});
  ASSERT_FALSE(model.ok());
  EXPECT_EQ(model.error(), "loading was cancelled");
}

// A picture used as sRGB and as linear data is two copies on the GPU, and its CPU copy stays
// while the other use holds it: the second use is counted against the picture allowance.
TEST(GlbHostileFiles, ASecondUseOfAPictureIsCountedAgainstThePictureAllowance) {
  const auto modelWithPictureUsedTwice = [] {
    ModelData model;
    auto picture = std::make_shared<Texture>();
    picture->width = picture->height = 64;
    picture->rgba.assign(64 * 64 * 4, 90);
    model.images.resize(1);
    model.images[0].picture = picture;
    model.textures = {{0, -1}};
    MaterialData material;
    material.baseColorTexture.texture = 0;
    material.metallicRoughnessTexture.texture = 0;
    model.materials = {material};
    return model;
  };
  // The decoding counts the GPU copy and the CPU copy beside it until it goes up; the second use
  // costs another GPU copy.
  const std::uint64_t gpu = mipmappedPictureBytes(64, 64);
  const std::uint64_t once = gpu + 64 * 64 * 4;
  struct Allowance {
    std::uint64_t bytes;
    bool secondUseShown;
  };
  for (const Allowance allowance :
       {Allowance{once, false}, Allowance{once + gpu - 1, false}, Allowance{once + gpu, true}}) {
    SCOPED_TRACE(allowance.bytes);
    ModelData model = modelWithPictureUsedTwice();
    ModelResources resources;
    makeMaterials(model, resources, LoadLimits{.maxPictureBytes = allowance.bytes});
    ASSERT_EQ(resources.materials.size(), 1u);
    EXPECT_NE(resources.materials[0]->getTexture("baseColorTexture"), nullptr);
    EXPECT_EQ(resources.materials[0]->getTexture("metallicRoughnessTexture") != nullptr,
              allowance.secondUseShown);
  }
}

}  // namespace
}  // namespace habitaro::gltf
