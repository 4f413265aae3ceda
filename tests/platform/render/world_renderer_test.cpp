#include "platform/render/pbr/world_renderer.h"

#include <GLES3/gl3.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/framebuffer_readback.h"
#include "platform/render/gl_handle.h"
#include "platform/render/headless_renderer.h"
#include "platform/scene.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/rect_transform.h"
#include "support/corner_box.h"
#include "support/offscreen_renderer.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

using namespace sample_models;

constexpr int kSide = 96;

// Alpha is left out: the colour checks look at the three channels only.
struct Pixel {
  int r, g, b;
};

class WorldRendererTest : public ::testing::Test {
 protected:
  // The pixel lookup takes kSide as the length of a row, so the screen width has to stay equal to
  // it.
  WorldRendererTest() {
    scene.screen().width = kSide;
    scene.screen().height = kSide;
  }
  void SetUp() override {
    renderer = test_support::makeOffscreenRenderer(settings);
    ASSERT_TRUE(renderer);
  }
  // A new renderer with changed settings; the old one (and its context) goes first.
  void restart() {
    renderer.reset();
    SetUp();
  }

  // Renders and reads back in one step, so pixel checks always refer to the latest call. The
  // statistics come back by reference and describe that same frame; take what you need from them
  // before rendering again.
  const WorldStats& frame() {
    renderer->render(scene);
    pixels = renderer->readPixels();
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_TRUE(pixels.has_value());
    // Checked after each frame, so a GL error is reported by the frame that raised it and not by a
    // later one.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    return renderer->frame().worldStats();
  }
  // Needs an earlier frame() call, which fills the pixels. Rows run from the bottom up with four
  // bytes a pixel: (48, 48) starts at byte (48 * 96 + 48) * 4 = 18624.
  Pixel at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * kSide + x) * 4;
    return {pixels->rgba[i], pixels->rgba[i + 1], pixels->rgba[i + 2]};
  }
  Pixel centre() const { return at(kSide / 2, kSide / 2); }

  // Without lighting the colour reaches the screen as given, so a pure red model can be told from
  // a pure blue background by simple thresholds.
  static std::shared_ptr<Material> unlit(glm::vec4 color) {
    auto material = plainMaterial("flat", color, 0.0f, 1.0f);
    material->unlit = true;
    return material;
  }
  // Each call adds another camera to the scene. From 3 units away with a 40 degree view, one unit
  // at the origin spans 48 / (3 * tan 20°), about 44 pixels, so a ball of radius 0.5 reaches about
  // 22 pixels from the centre.
  Camera& camera() { return lookAt(scene, {0.0f, 0.0f, -3.0f}, {0.0f, 0.0f, 0.0f}, 40.0f); }

  // Members are destroyed in reverse order: the renderer goes before the scene, whose meshes carry
  // handles to GPU copies. Keep the renderer declared after the scene.
  FrameRendererSettings settings;
  Scene scene;
  std::unique_ptr<HeadlessRenderer> renderer;
  std::optional<Texture> pixels;
};

// One channel must be strong and both others weak, so white, black and half-blended colours such
// as (128, 0, 128) match none of the three predicates.
bool reddish(Pixel p) {
  return p.r > 200 && p.g < 70 && p.b < 70;
}
bool greenish(Pixel p) {
  return p.g > 200 && p.r < 70 && p.b < 70;
}
bool bluish(Pixel p) {
  return p.b > 200 && p.r < 70 && p.g < 70;
}

TEST_F(WorldRendererTest, NothingIsDrawnOrMadeWithoutACamera) {
  settings.clear.color = {0.0f, 0.0f, 1.0f, 1.0f};
  restart();
  addModel(scene, "Ball", sphere(0.5f, 8, 8), {unlit({1, 0, 0, 1})}, {});
  const WorldStats& stats = frame();
  EXPECT_EQ(stats.cameras, 0);
  EXPECT_EQ(stats.drawCalls, 0);
  EXPECT_TRUE(bluish(centre()));
  // With no camera to show it, the mesh is not even uploaded.
  EXPECT_EQ(scene.root(0).getComponent<MeshRenderer>()->mesh->gpu.resource, nullptr);
}

TEST_F(WorldRendererTest, MeshesArriveInSlicesWithinTheBudgetAndAreDrawnOnceWhole) {
  settings.world.uploadBytesPerFrame = 256 * 1024;
  restart();
  camera().clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<Mesh> mesh = sphere(0.8f, 90, 120);  // about 700 KB of vertices and indices
  addModel(scene, "Ball", mesh, {unlit({1, 0, 0, 1})}, {});

  int frames = 0;
  std::size_t uploaded = 0;
  // The condition renders the frame and the body inspects it. The frame that completes the mesh
  // ends the loop without running the body, so its bytes are added afterwards. The limit of 10
  // stops a mesh that never completes from hanging the test.
  while (frame().waitingRenderers > 0 && frames < 10) {
    const WorldStats& stats = renderer->frame().worldStats();
    EXPECT_LE(stats.uploadedBytes, settings.world.uploadBytesPerFrame);
    EXPECT_EQ(stats.drawCalls, 0) << "drawn before it was whole";
    EXPECT_TRUE(bluish(centre()));
    EXPECT_FALSE(mesh->cpuDataReleased());
    uploaded += stats.uploadedBytes;
    ++frames;
  }
  uploaded += renderer->frame().worldStats().uploadedBytes;
  // More than 600 KB at no more than 256 KB a frame takes at least three frames, of which at least
  // two leave the mesh waiting.
  EXPECT_GE(frames, 2);
  EXPECT_GT(uploaded, 600u * 1024u);
  EXPECT_TRUE(mesh->cpuDataReleased());
  EXPECT_TRUE(mesh->positions.empty());
  EXPECT_TRUE(reddish(centre()));
  EXPECT_TRUE(bluish(at(2, 2)));

  // Drawn from the GPU copy from now on.
  EXPECT_EQ(frame().uploadedBytes, 0u);
  EXPECT_TRUE(reddish(centre()));
}

TEST_F(WorldRendererTest, OneDrawPerSubMeshAndPicturesLetGoUnlessHeldElsewhere) {
  camera();
  // The last argument splits the ball into three sub-meshes, matched by the three materials below.
  std::shared_ptr<Mesh> mesh = sphere(0.8f, 12, 12, true, 3);
  std::shared_ptr<const Texture> heldPicture =
      picture(8, 8, [](int, int) { return glm::vec4(1.0f); });
  auto materials = std::vector<std::shared_ptr<Material>>{woodMaterial(16),
                                                          plainMaterial("b", {0, 1, 0, 1}, 0, 1),
                                                          plainMaterial("c", {0, 0, 1, 1}, 0, 1)};
  materials[1]->setTexture("baseColorTexture", materialTexture(heldPicture, true));
  addModel(scene, "Ball", mesh, materials, {});
  // The work is in the condition: at most three frames are rendered, stopping once no renderer
  // waits for its upload.
  for (int i = 0; i < 3 && frame().waitingRenderers > 0; ++i) {
  }
  const WorldStats& stats = frame();
  // The total includes shadow draws, so they are taken off to leave one draw per sub-mesh. The
  // shadow needs no materials here and takes a single draw for the whole ball.
  EXPECT_EQ(stats.drawCalls - stats.shadowDrawCalls, 3);
  EXPECT_EQ(stats.shadowDrawCalls, 1);
  EXPECT_GT(stats.triangles, 0u);
  EXPECT_EQ(materials[0]->getTexture("baseColorTexture")->picture, nullptr);
  EXPECT_EQ(materials[0]->getTexture("normalTexture")->picture, nullptr);
  EXPECT_EQ(materials[1]->getTexture("baseColorTexture")->picture, heldPicture);

  // Let go by its other holder, it goes on the next frame the material is drawn.
  std::weak_ptr<const Texture> watched = heldPicture;
  // From here the material is the picture's only owner, and the weak pointer shows whether the
  // next frame drops it.
  heldPicture.reset();
  frame();
  EXPECT_TRUE(watched.expired());
}

TEST_F(WorldRendererTest, TheTallyOfGpuBytesFollowsWhatIsUploadedAndWhatGoes) {
  camera();
  std::shared_ptr<Mesh> mesh = sphere(0.5f, 6, 8);  // positions, normals, tangents, uvs
  const std::size_t meshBytes =
      mesh->positions.size() * (12 + 12 + 16 + 8) + mesh->indices.size() * 4;
  MeshRenderer& shown = addModel(scene, "Ball", mesh, {woodMaterial(16)}, {});
  // A copy shares the mesh and the pictures: nothing more on the GPU.
  scene.instantiate(shown.gameObject());
  for (int i = 0; i < 3 && frame().waitingRenderers > 0; ++i) {
  }
  const WorldStats& stats = frame();
  EXPECT_EQ(stats.meshBytesOnGpu, meshBytes);
  // Three 16-pixel pictures with their mipmaps: 16, 8, 4, 2 and 1 pixels square.
  EXPECT_EQ(stats.textureBytesOnGpu, 3u * 4u * (256 + 64 + 16 + 4 + 1));

  // What nothing shows any more is taken off once its GPU copy goes.
  mesh.reset();
  // The walk reaches both the original and its copy, since one remaining owner would keep the mesh
  // alive. Roots without a mesh renderer, such as the camera, are passed over.
  for (std::size_t i = 0; i < scene.rootCount(); ++i) {
    if (auto* drawn = scene.root(i).getComponent<MeshRenderer>()) {
      drawn->mesh.reset();
      drawn->sharedMaterials.clear();
    }
  }
  EXPECT_EQ(frame().meshBytesOnGpu, 0u);
  EXPECT_EQ(renderer->frame().worldStats().textureBytesOnGpu, 0u);
}

TEST_F(WorldRendererTest, PicturesUploadedInOneFrameKeepTheirOwnColoursAtEveryMipLevel) {
  // Two models seen small enough to sample the deep end of their mipmap chains, their pictures
  // (of different sizes, so the chains differ) uploaded in the same frame.
  camera().clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  // The material's own colour is white, so the pixel shows the picture's colour unchanged.
  const auto textured = [](int side, glm::vec4 color) {
    auto material = unlit({1, 1, 1, 1});
    material->setTexture(
        "baseColorTexture",
        materialTexture(picture(side, side, [&](int, int) { return color; }), true));
    return material;
  };
  const auto small = box({0.15f, 0.15f, 0.15f});
  addModel(scene, "Red", small, {textured(128, {1, 0, 0, 1})}, {0.0f, 0.4f, 0.0f});
  addModel(scene, "Green", small, {textured(64, {0, 1, 0, 1})}, {0.0f, -0.4f, 0.0f});
  const WorldStats& first = frame();
  // Both pictures have to arrive in this one frame, or the case under test does not arise.
  ASSERT_EQ(first.waitingRenderers, 0);
  EXPECT_GE(first.uploadedBytes, (128u * 128u + 64u * 64u) * 4u);
  // The boxes sit 0.4 units above and below the centre: 0.4 / (3 * tan 20°) * 48 is about 17
  // pixels.
  const Pixel high = at(kSide / 2, kSide / 2 + 17);
  const Pixel low = at(kSide / 2, kSide / 2 - 17);
  EXPECT_TRUE(reddish(high)) << high.r << "," << high.g << "," << high.b;
  EXPECT_TRUE(greenish(low)) << low.r << "," << low.g << "," << low.b;
}

TEST_F(WorldRendererTest, CamerasDrawInDepthOrderWhatTheirLayersShow) {
  // Made first, drawn last: depth decides.
  Camera& front = camera();
  front.depth = 1.0f;
  // Clearing only depth keeps the colours the back camera has already drawn.
  front.clear = Camera::Clear::DepthOnly;
  front.cullingMask = 1u << 3;
  Camera& back = camera();
  back.clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  back.cullingMask = 1u << 0;
  MeshRenderer& small = addModel(scene, "Small", sphere(0.3f, 12, 12), {unlit({1, 0, 0, 1})}, {});
  small.gameObject().setLayer(3);
  small.castShadows = false;
  MeshRenderer& wide =
      addModel(scene, "Wide", box({2.0f, 2.0f, 0.1f}), {unlit({0, 1, 0, 1})}, {0.0f, 0.0f, 1.0f});
  wide.castShadows = false;
  frame();
  EXPECT_EQ(renderer->frame().worldStats().cameras, 2);
  EXPECT_TRUE(reddish(centre()));            // the front camera's sphere, though behind nothing
  // Row 20 lies below the ball, which ends about 13 pixels from the centre, but still on the wall,
  // which reaches about 33.
  EXPECT_TRUE(greenish(at(kSide / 2, 20)));  // the back camera's wall
  EXPECT_TRUE(bluish(at(1, 1)));

  // A layer outside every mask is not drawn; a disabled camera draws nothing.
  small.gameObject().setLayer(4);
  frame();
  EXPECT_TRUE(greenish(centre()));
  // Only the front camera is left, now showing all 32 layers, so both models go through it and the
  // nearer ball hides the wall.
  back.setEnabled(false);
  front.cullingMask = 0xffffffffu;
  small.gameObject().setLayer(0);
  frame();
  EXPECT_EQ(renderer->frame().worldStats().cameras, 1);
  EXPECT_TRUE(reddish(centre()));
}

TEST_F(WorldRendererTest, ACameraThatKeepsTheFrameDrawsOverTheFrameClear) {
  settings.clear.color = {0.0f, 0.0f, 1.0f, 1.0f};
  restart();
  camera().clear = Camera::Clear::Nothing;
  addModel(scene, "Ball", sphere(0.5f, 12, 12), {unlit({1, 0, 0, 1})}, {}).castShadows = false;
  frame();
  EXPECT_TRUE(reddish(centre()));
  EXPECT_TRUE(bluish(at(1, 1)));
}

// A window's surface need not be RGBA8 like the multisampled buffers (no alpha, 16 bits), and
// GLES resolves those only into their own format: the 3D view reaches every colour format a
// framebuffer can have, whether its camera clears or draws over the frame.
TEST_F(WorldRendererTest, TheSceneReachesATargetOfAnyColourFormat) {
  struct Format {
    const char* name;
    GLenum internalFormat;
  };
  Camera& camera = this->camera();
  camera.clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  addModel(scene, "Ball", sphere(0.5f, 12, 12), {unlit({1, 0, 0, 1})}, {}).castShadows = false;
  for (const Format format :
       {Format{"RGBA8", GL_RGBA8}, Format{"RGB8", GL_RGB8}, Format{"RGB565", GL_RGB565},
        Format{"RGB5_A1", GL_RGB5_A1}, Format{"RGB10_A2", GL_RGB10_A2}}) {
    for (const Camera::Clear clear : {Camera::Clear::Color, Camera::Clear::Nothing}) {
      SCOPED_TRACE(std::string(format.name) +
                   (clear == Camera::Clear::Color ? ", clearing" : ", over the frame"));
      camera.clear = clear;
      renderer->frame().clear().color = {0.0f, 0.0f, 1.0f, 1.0f};
      GlRenderbuffer color = makeGlRenderbuffer();
      GlFramebuffer framebuffer = makeGlFramebuffer();
      glBindRenderbuffer(GL_RENDERBUFFER, color.get());
      glRenderbufferStorage(GL_RENDERBUFFER, format.internalFormat, kSide, kSide);
      glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.get());
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.get());
      ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER),
                static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));

      renderer->frame().renderFrame(scene, {framebuffer.get(), kSide, kSide});
      EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
      pixels = readFramebuffer(kSide, kSide);
      ASSERT_TRUE(pixels);
      EXPECT_TRUE(reddish(centre()));
      EXPECT_TRUE(bluish(at(1, 1)));
    }
  }
}

TEST_F(WorldRendererTest, ACameraWithATargetTextureLeavesTheScreenAlone) {
  settings.clear.color = {0.0f, 0.0f, 1.0f, 1.0f};
  restart();
  // The local variable hides the fixture's method of the same name, hence the explicit this.
  Camera& camera = this->camera();
  camera.clearColor = {0.0f, 1.0f, 0.0f, 1.0f};
  camera.targetTexture = std::make_shared<RenderTexture>(32, 16);
  addModel(scene, "Ball", sphere(0.5f, 12, 12), {unlit({1, 0, 0, 1})}, {}).castShadows = false;
  frame();
  EXPECT_TRUE(bluish(centre()));
  const GLuint framebuffer = renderer->frame().world().framebufferOf(*camera.targetTexture);
  ASSERT_NE(framebuffer, 0u);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  const std::optional<Texture> picture = readFramebuffer(32, 16);
  // Reading the texture changed the framebuffer binding, so the renderer's own target is bound
  // again.
  renderer->target().bind();
  ASSERT_TRUE(picture);
  // Pixel (16, 8), the middle of the 32x16 picture, at byte 1088.
  const std::uint8_t* middle = &picture->rgba[(8 * 32 + 16) * 4];
  EXPECT_TRUE(reddish({middle[0], middle[1], middle[2]}));
  EXPECT_TRUE(greenish({picture->rgba[0], picture->rgba[1], picture->rgba[2]}));
}

TEST_F(WorldRendererTest, ARawImageShowsWhatACameraDrewIntoItsTexture) {
  Camera& camera = this->camera();
  camera.clearColor = {0.0f, 1.0f, 0.0f, 1.0f};
  camera.targetTexture = std::make_shared<RenderTexture>(48, 48);
  addModel(scene, "Ball", sphere(0.5f, 12, 12), {unlit({1, 0, 0, 1})}, {}).castShadows = false;
  GameObject& canvasObject = scene.createObject("Canvas");
  canvasObject.addComponent<RectTransform>();
  // The reference resolution equals the screen, so canvas units are pixels and the view covers
  // columns 48 to 95 and rows 0 to 47.
  canvasObject.addComponent<Canvas>().referenceResolution = {kSide, kSide};
  RectTransform& rect = test_support::cornerBox(scene, canvasObject, "View", {48, 0}, {48, 48});
  auto& view = rect.gameObject().addComponent<RawImage>();
  view.texture = camera.targetTexture->asTexture();
  scene.runLayout();
  frame();
  EXPECT_TRUE(reddish(at(72, 24)));    // the ball in the middle of the picture
  EXPECT_TRUE(greenish(at(50, 2)));    // the camera's clear colour at its corner
  EXPECT_FALSE(greenish(at(20, 20)));  // and nothing of it beside the picture
  // The image samples the camera's GPU texture directly; no pixels pass through the CPU.
  EXPECT_EQ(renderer->stats().textureUploads, 0);

  // The GPU copy goes with the render texture; the stand-in a widget still holds shows nothing.
  const std::shared_ptr<const Texture> standIn = camera.targetTexture->asTexture();
  // Disabled before it loses its target, because a camera without one draws to the screen and
  // would disturb the check below.
  camera.setEnabled(false);
  camera.targetTexture.reset();
  frame();
  EXPECT_EQ(renderer->frame().world().textureOf(*standIn), 0u);
  EXPECT_FALSE(reddish(at(72, 24)));
}

TEST_F(WorldRendererTest, TheUiIsDrawnOverTheScene) {
  camera().clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  addModel(scene, "Ball", sphere(0.8f, 12, 12), {unlit({1, 0, 0, 1})}, {}).castShadows = false;
  GameObject& canvasObject = scene.createObject("Canvas");
  canvasObject.addComponent<RectTransform>();
  canvasObject.addComponent<Canvas>().referenceResolution = {kSide, kSide};
  RectTransform& rect = test_support::cornerBox(scene, canvasObject, "Bar", {0, 0}, {kSide, 40});
  rect.gameObject().addComponent<Image>().color = {0.0f, 1.0f, 0.0f, 1.0f};
  scene.runLayout();
  frame();
  // The ball spans about rows 13 to 83 and the bar rows 0 to 39, so row 36 belongs to both and row
  // 60 to the ball alone.
  EXPECT_TRUE(greenish(at(kSide / 2, 36)));  // the bar over the ball's lower part
  EXPECT_TRUE(reddish(at(kSide / 2, 60)));
  EXPECT_TRUE(bluish(at(2, 90)));
}

// Skinned renderers stand where their bones put them in the bind pose, not at their own object.
TEST_F(WorldRendererTest, SkinnedRenderersAreDrawnInTheirBindPose) {
  camera().clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  GameObject& bone = scene.createObject("Bone");
  bone.transform().setLocalPosition({-0.6f, 0.0f, 0.0f});
  GameObject& skinnedObject = scene.createObject("Skin");
  skinnedObject.transform().setLocalPosition({5.0f, 0.0f, 0.0f});  // out of view
  auto& skinned = skinnedObject.addComponent<SkinnedMeshRenderer>();
  skinned.mesh = sphere(0.3f, 12, 12);
  skinned.sharedMaterials = {unlit({1, 0, 0, 1})};
  skinned.castShadows = false;
  skinned.bones.emplace_back(bone);
  // An identity matrix, one for the one bone, so the bone's position alone moves the ball to x =
  // -0.6.
  skinned.inverseBindMatrices.emplace_back(1.0f);
  frame();
  // World +x is on the screen's left for a camera looking along +z.
  const int boneX =
      kSide / 2 + static_cast<int>(0.6f / (3.0f * std::tan(glm::radians(20.0f))) * (kSide / 2));
  // The column works out as 48 + 26 = 74. The ball reaches about 13 pixels around it, which leaves
  // the centre clear.
  EXPECT_TRUE(reddish(at(boneX, kSide / 2)));
  EXPECT_TRUE(bluish(centre()));
}

// One call draws every instance; the mesh's other renderers, drawn before or after it, are not
// moved by the instances' matrices.
TEST_F(WorldRendererTest, InstancesAreDrawnInOneCallAndLeaveTheMeshsOtherRenderersAlone) {
  camera().clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  std::shared_ptr<Mesh> mesh = sphere(0.2f, 10, 10);
  MeshRenderer& instanced = addModel(scene, "Row", mesh, {unlit({1, 0, 0, 1})}, {});
  // A plain copy and a mirrored one, both off the centre; the object itself stays at the centre.
  const std::vector<glm::mat4> matrices{
      glm::translate(glm::mat4(1.0f), glm::vec3(-0.6f, 0.0f, 0.0f)),
      glm::scale(glm::translate(glm::mat4(1.0f), glm::vec3(0.6f, 0.0f, 0.0f)), {-1, 1, 1})};
  instanced.instances = MeshInstances::make(matrices, mesh->bounds);
  instanced.castShadows = false;
  for (int i = 0; i < 2; ++i)
    addModel(scene, "Plain", mesh, {unlit({0, 1, 0, 1})}, {}).castShadows = false;

  const WorldStats& stats = frame();
  // One call for each half of the instances (the mirrored one turns the winding), one per plain.
  EXPECT_EQ(stats.drawCalls - stats.shadowDrawCalls, 4);
  const std::size_t sphereTriangles = mesh->subMeshes[0].indexCount / 3;
  EXPECT_EQ(stats.triangles, 4 * sphereTriangles);
  const int offset = static_cast<int>(0.6f / (3.0f * std::tan(glm::radians(20.0f))) * (kSide / 2));
  EXPECT_TRUE(reddish(at(kSide / 2 - offset, kSide / 2)));
  EXPECT_TRUE(reddish(at(kSide / 2 + offset, kSide / 2)));
  EXPECT_TRUE(greenish(centre()));
  // Its bounds, and so its shadow and its collider, take in every instance.
  const Bounds bounds = instanced.worldBounds();
  EXPECT_NEAR(bounds.min.x, -0.8f, 1e-4f);
  EXPECT_NEAR(bounds.max.x, 0.8f, 1e-4f);
}

TEST_F(WorldRendererTest, BrokenMeshesAreNeverDrawn) {
  camera().clearColor = {0.0f, 0.0f, 1.0f, 1.0f};
  // Each box gets a single fault, so each of the three checks is exercised separately.
  std::shared_ptr<Mesh> outOfRange = box(glm::vec3(1.0f));
  outOfRange->indices[4] = 1000;
  std::shared_ptr<Mesh> shortNormals = box(glm::vec3(1.0f));
  shortNormals->normals.pop_back();
  std::shared_ptr<Mesh> pastTheEnd = box(glm::vec3(1.0f));
  pastTheEnd->subMeshes[0].indexCount += 3;
  for (const auto& mesh : {outOfRange, shortNormals, pastTheEnd})
    addModel(scene, mesh->name, mesh, {unlit({1, 0, 0, 1})}, {});
  const WorldStats& stats = frame();
  EXPECT_EQ(stats.drawCalls, 0);
  // A rejected mesh does not count as waiting, so loops that render until nothing waits still end.
  EXPECT_EQ(stats.waitingRenderers, 0);
  EXPECT_TRUE(bluish(centre()));
  // The CPU data is given up only after a complete upload, which a rejected mesh never has.
  EXPECT_FALSE(outOfRange->cpuDataReleased());
}

// An opaque white pane in front of a green wall: plain, it hides the wall; transmissive, the
// wall shows through it (drawn from the copy of the opaque pass); with a volume that absorbs red
// and green, the wall shows darker and bluer.
TEST_F(WorldRendererTest, TransmissivePanesShowWhatIsBehindThemTintedByTheirVolume) {
  camera();
  addModel(scene, "Wall", box({3.0f, 3.0f, 0.1f}), {unlit({0.2f, 1.0f, 0.2f, 1.0f})},
           {0.0f, 0.0f, 1.0f})
      .castShadows = false;
  auto glass = plainMaterial("glass", {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 0.0f);
  addModel(scene, "Pane", box({1.0f, 1.0f, 0.1f}), {glass}, {}).castShadows = false;

  frame();
  const Pixel plain = centre();
  EXPECT_LT(std::abs(plain.r - plain.g), 30) << "a plain white pane hides the wall";

  glass->setFloat("transmissionFactor", 1.0f);
  frame();
  const Pixel clear = centre();
  EXPECT_GT(clear.g, 150);
  EXPECT_GT(clear.g - clear.r, 80) << "the wall shows through";

  glass->setFloat("thicknessFactor", 0.1f);
  glass->setFloat("attenuationDistance", 0.05f);
  glass->setColor("attenuationColor", {0.5f, 0.5f, 1.0f, 1.0f});
  frame();
  const Pixel tinted = centre();
  EXPECT_LT(tinted.g, clear.g - 40) << "the volume absorbs green";
  EXPECT_GT(tinted.b, clear.b) << "and keeps blue";
}

}  // namespace
}  // namespace habitaro
