// The 3D shader compiled per feature set: what a material leaves out is not in its program, a
// changed material gets the program for its new features, and every variant draws exactly what
// the shader with every feature draws.

#include <GLES3/gl3.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/headless_renderer.h"
#include "platform/render/pbr/pbr_program.h"
#include "platform/render/pbr/world_renderer.h"
#include "platform/scene.h"
#include "support/offscreen_renderer.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

using namespace sample_models;

// The target is kSide by kSide pixels with four bytes each, so a full picture is 64 * 64 * 4 =
// 16384 bytes.
constexpr int kSide = 64;

// The sampler uniforms the program really reads (the compiler drops those it never samples).
std::set<std::string> activeUniforms(GLuint program, GLenum type) {
  GLint count = 0;
  glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
  std::set<std::string> names;
  for (GLint i = 0; i < count; ++i) {
    char name[128];
    GLint size = 0;
    GLenum found = 0;
    glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, nullptr, &size, &found, name);
    // Type 0 matches no GLSL uniform type, so it serves here as "every type"; any other value
    // keeps only the uniforms of exactly that type.
    if (type == 0 || found == type) names.insert(name);
  }
  return names;
}

std::shared_ptr<const MaterialTexture> normalMap() {
  // Each call builds a new wood material just for its normal map; the returned pointer keeps the
  // texture alive after that material is gone.
  return woodMaterial(32)->getTexture("normalTexture");
}

class PbrVariantsTest : public ::testing::Test {
 protected:
  PbrVariantsTest() { newScene(); }
  // A scene of its own for every renderer: what one uploads leaves the CPU.
  void newScene() {
    // The assignment destroys the previous scene, so a renderer that drew it should be reset
    // before this is called again.
    scene = std::make_unique<Scene>();
    scene->screen().width = kSide;
    scene->screen().height = kSide;
    lookAt(*scene, {0.4f, 0.5f, -3.0f}, {0.0f, 0.0f, 0.0f}, 40.0f).clearColor = {0.1f, 0.1f, 0.1f,
                                                                                 1.0f};
  }
  void start(bool variants) {
    // The old renderer is destroyed before the next is created; plain assignment would have both
    // alive for a moment.
    renderer.reset();
    FrameRendererSettings settings;
    settings.world.shaderVariants = variants;
    renderer = test_support::makeOffscreenRenderer(settings);
    ASSERT_TRUE(renderer);
  }
  // Frames until everything is on the GPU; the last one's pixels.
  std::vector<std::uint8_t> draw() {
    std::optional<Texture> pixels = test_support::renderSettledFrame(*renderer, *scene, 10);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_TRUE(pixels.has_value());
    // A failed readback gives an empty picture, so a test that compares two pictures must also
    // check that they are not empty.
    return pixels ? pixels->rgba : std::vector<std::uint8_t>{};
  }
  // Needs a successful start() first, since it goes through the current renderer; don't keep the
  // reference past a reset.
  const PbrPrograms& programs() { return *renderer->frame().world().programs(); }

  std::unique_ptr<HeadlessRenderer> renderer;  // before the scene: it goes first
  std::unique_ptr<Scene> scene;
};

// Edits one material between draws and watches the list of programs: 1 for the plain paint, 2 with
// a normal map, 3 with a clear coat on top, and still 3 once both are taken away.
TEST_F(PbrVariantsTest, AMaterialsProgramHoldsOnlyWhatItUsesAndChangesWithIt) {
  start(true);
  auto material = plainMaterial("paint", {0.7f, 0.3f, 0.2f, 1.0f}, 0.0f, 0.5f);
  addModel(*scene, "Ball", sphere(0.8f, 24, 24), {material}, {}).castShadows = false;

  const std::vector<std::uint8_t> plain = draw();
  ASSERT_EQ(programs().made().size(), 1u);
  const PbrProgram& first = *programs().made().back();
  // Only GL_SAMPLER_2D is asked for, so samplers of other types would not fail this check.
  EXPECT_TRUE(activeUniforms(first.program.get(), GL_SAMPLER_2D).empty())
      << "a material without textures samples none";
  EXPECT_EQ(activeUniforms(first.program.get(), 0).count("uClearcoatFactor"), 0u);
  EXPECT_EQ(activeUniforms(first.program.get(), 0).count("uSheenColorFactor"), 0u);

  material->setTexture("normalTexture", normalMap());
  const std::vector<std::uint8_t> mapped = draw();
  ASSERT_EQ(programs().made().size(), 2u);
  const PbrProgram& second = *programs().made().back();
  // The whole set is compared, so a second 2D sampler left in the program fails as surely as a
  // missing normal map.
  EXPECT_EQ(activeUniforms(second.program.get(), GL_SAMPLER_2D),
            std::set<std::string>{"uNormalMap"});
  EXPECT_NE(mapped, plain) << "the normal map shows";

  // The normal map stays on, so this is a third feature set and not a swap of the second.
  material->setFloat("clearcoatFactor", 1.0f);
  const std::vector<std::uint8_t> coated = draw();
  ASSERT_EQ(programs().made().size(), 3u);
  EXPECT_EQ(activeUniforms(programs().made().back()->program.get(), 0).count("uClearcoatFactor"),
            1u);
  EXPECT_NE(coated, mapped) << "the clear coat shows";

  // Back to the first features: the first program again, and its picture.
  material->setTexture("normalTexture", nullptr);
  material->setFloat("clearcoatFactor", 0.0f);
  EXPECT_EQ(draw(), plain);
  // Still three: the first program was kept and found again rather than compiled a second time.
  EXPECT_EQ(programs().made().size(), 3u);
}

// Each case sets up the scene's materials; its picture must be the full shader's to the byte.
struct VariantCase {
  // Becomes the end of the test's name, so it must be unique and hold only characters that
  // GoogleTest accepts there.
  const char* name;
  // Runs twice in a test, once for each scene, so it must create its meshes and materials anew
  // each time and give the same result.
  std::function<void(Scene&)> build;
};

std::shared_ptr<Material> lit(glm::vec4 color) {
  return plainMaterial("lit", color, 0.2f, 0.4f);
}

const VariantCase kCases[] = {
    {"PlainAndUnlitSideBySide",
     [](Scene& scene) {
       auto flat = lit({0.2f, 0.6f, 0.3f, 1.0f});
       flat->unlit = true;
       addModel(scene, "Lit", sphere(0.5f, 16, 16), {lit({0.8f, 0.4f, 0.2f, 1.0f})},
                {-0.5f, 0.0f, 0.0f});
       addModel(scene, "Flat", box({0.6f, 0.6f, 0.6f}), {flat}, {0.6f, 0.0f, 0.0f});
     }},
    {"TexturedWoodWithMaskAndBlend",
     [](Scene& scene) {
       auto masked = woodMaterial(32);
       masked->alphaMode = MaterialAlphaMode::Mask;
       // By glTF's rule the factor's alpha multiplies the texture's: a texel of alpha 1 gives 0.4
       // and passes the 0.3 cutoff, while one under 0.75 is discarded.
       masked->setColor("baseColorFactor", {1.0f, 1.0f, 1.0f, 0.4f});
       masked->setFloat("alphaCutoff", 0.3f);
       auto blended = lit({0.3f, 0.3f, 0.9f, 0.5f});
       blended->alphaMode = MaterialAlphaMode::Blend;
       addModel(scene, "Wood", box({1.2f, 1.2f, 0.3f}), {masked}, {0.0f, 0.0f, 0.5f});
       // The camera is at z = -3, so the pane at z = -0.5 lies in front of the wood at z = 0.5 and
       // has something to blend over.
       addModel(scene, "Pane", box({0.8f, 0.8f, 0.05f}), {blended}, {0.2f, 0.1f, -0.5f});
     }},
    {"ExtensionsTogether",
     [](Scene& scene) {
       auto coated = lit({0.6f, 0.1f, 0.1f, 1.0f});
       coated->setFloat("clearcoatFactor", 0.8f);
       // The normal map goes on the coat alone; the base layer has none, which sets this apart
       // from the normalTexture cases.
       coated->setTexture("clearcoatNormalTexture", normalMap());
       auto fabric = lit({0.2f, 0.2f, 0.5f, 1.0f});
       fabric->setColor("sheenColorFactor", {0.8f, 0.7f, 0.9f, 1.0f});
       fabric->setFloat("sheenRoughnessFactor", 0.5f);
       auto tinted = lit({0.9f, 0.9f, 0.9f, 1.0f});
       tinted->setFloat("specularFactor", 0.6f);
       tinted->setColor("specularColorFactor", {1.0f, 0.5f, 0.2f, 1.0f});
       addModel(scene, "Coated", sphere(0.4f, 16, 16), {coated}, {-0.6f, 0.3f, 0.0f});
       addModel(scene, "Fabric", sphere(0.4f, 16, 16), {fabric}, {0.6f, 0.3f, 0.0f});
       addModel(scene, "Tinted", sphere(0.4f, 16, 16), {tinted}, {0.0f, -0.4f, 0.0f});
     }},
    {"GlassWithVolumeBeforeAWall",
     [](Scene& scene) {
       auto glass = lit({0.9f, 0.95f, 0.9f, 1.0f});
       glass->setFloat("metallicFactor", 0.0f);
       glass->setFloat("roughnessFactor", 0.2f);
       glass->setFloat("transmissionFactor", 1.0f);
       glass->setFloat("thicknessFactor", 0.3f);
       glass->setFloat("attenuationDistance", 0.5f);
       glass->setColor("attenuationColor", {0.3f, 0.8f, 0.4f, 1.0f});
       // Seen from z = -3 the wall at z = 1 is behind the glass at the origin, so there is a
       // textured surface to show through it.
       addModel(scene, "Wall", box({2.0f, 2.0f, 0.1f}), {woodMaterial(32)}, {0.0f, 0.0f, 1.0f});
       addModel(scene, "Glass", sphere(0.6f, 16, 16), {glass}, {});
     }},
    {"NormalMapWithoutTangentsAndAMeshWithoutNormals",
     [](Scene& scene) {
       auto mapped = lit({0.6f, 0.5f, 0.4f, 1.0f});
       mapped->setTexture("normalTexture", normalMap());
       addModel(scene, "Mapped", sphere(0.5f, 16, 16, false), {mapped}, {-0.5f, 0.0f, 0.0f});
       std::shared_ptr<Mesh> flat = box({0.6f, 0.6f, 0.6f});
       // The arrays are emptied before the mesh joins the scene, so no frame ever sees the box
       // with its normals.
       flat->normals.clear();
       flat->tangents.clear();
       addModel(scene, "Flat", flat, {lit({0.3f, 0.6f, 0.6f, 1.0f})}, {0.6f, 0.0f, 0.0f});
     }},
    {"Instances",
     [](Scene& scene) {
       std::shared_ptr<Mesh> mesh = sphere(0.3f, 12, 12);
       MeshRenderer& row = addModel(scene, "Row", mesh, {lit({0.7f, 0.7f, 0.2f, 1.0f})}, {});
       // The second matrix mirrors x before moving by 0.6, so a point at x = 0.1 lands at 0.5. Its
       // negative determinant reverses the winding of the triangles, which both shaders must treat
       // alike.
       row.instances = MeshInstances::make(
           {glm::translate(glm::mat4(1.0f), glm::vec3(-0.6f, 0.0f, 0.0f)),
            glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.6f, 0.0f, 0.0f)), {-1, 1, 1})},
           mesh->bounds);
     }},
};

class PbrVariantPictureTest : public PbrVariantsTest,
                              public ::testing::WithParamInterface<VariantCase> {};

// Draws the case first with variants off as the reference, then again with a fresh scene and
// renderer with variants on, and compares the two readbacks byte by byte.
TEST_P(PbrVariantPictureTest, IsTheFullShadersPictureToTheByte) {
  GetParam().build(*scene);
  start(false);
  const std::vector<std::uint8_t> full = draw();
  // One program for all the case's materials shows that the reference really came from the shared
  // full shader.
  ASSERT_EQ(programs().made().size(), 1u);
  // Must come before newScene(): start() would reset the renderer too, but only after the scene it
  // drew had been replaced.
  renderer.reset();
  newScene();
  GetParam().build(*scene);
  start(true);
  const std::vector<std::uint8_t> variants = draw();
  // Two failed readbacks would both be empty and count as equal.
  ASSERT_FALSE(full.empty());
  std::size_t differing = 0;
  // Stops at the shorter picture to stay in range; the size check below catches a difference in
  // length. Counting keeps a failure down to one number instead of two printed arrays.
  for (std::size_t i = 0; i < full.size() && i < variants.size(); ++i)
    differing += full[i] != variants[i] ? 1 : 0;
  EXPECT_EQ(differing, 0u);
  EXPECT_EQ(variants.size(), full.size());
}

// Names each test after its case, as in
// Cases/PbrVariantPictureTest.IsTheFullShadersPictureToTheByte/Instances, where the default would
// be an index.
INSTANTIATE_TEST_SUITE_P(Cases, PbrVariantPictureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace habitaro
