/*
 * Starts the whole app with a chosen furniture bundle and checks the turntable on its entry page:
 * which models it gets, which camera sees them, how large they appear and what a faulty bundle
 * leaves. Every test goes through launchWith before it looks anything up, because the helpers find
 * their objects by name in the running app. Framing is judged by projecting the models' mesh boxes
 * with the turntable camera's own matrices, not by comparing pixels.
 */
#include "viewer/turntable_showcase.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/bundle/asset_bundle.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh.h"
#include "platform/world/mesh_renderer.h"
#include "support/app_fixture.h"
#include "support/glb_writer.h"
#include "support/test_pictures.h"

namespace habitaro {
namespace {

// The accessors search on each call and store nothing, so no object is carried over from one
// launch to the next when a test launches several times.
class TurntableShowcaseTest : public testing::AppFixture {
 protected:
  // Waits on loaded(), which therefore has to turn true for a missing or broken bundle as well. It
  // returns void because ASSERT_TRUE can only be used in a function that does.
  void launchWith(const std::filesystem::path& bundle) {
    AppLaunch settings = launchSettings();
    settings.settings.furnitureBundle = bundle;
    launch(settings);
    ASSERT_TRUE(runUntil([&] { return host_->app().turntable->loaded(); }));
    frames(1);
  }
  GameObject& root() { return object("TurntableRoot"); }
  Camera& camera() { return *object("TurntableCamera").getComponent<Camera>(); }
  std::vector<std::string> models() {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < root().childCount(); ++i)
      names.push_back(root().child(i).name());
    return names;
  }
  // Counts each child's own flag (true adds 1), so the result does not depend on whether the root
  // above them is active.
  int activeModels() {
    int count = 0;
    for (std::size_t i = 0; i < root().childCount(); ++i)
      count += root().child(i).activeSelf();
    return count;
  }
  bool logged(const std::string& text) {
    const std::vector<std::string> texts = logTexts();
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(text) != std::string::npos; });
  }
  std::filesystem::path file(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = data_.path() / name;
    testing::writeBytes(path, bytes);
    return path;
  }
};

// Does not ask whether an object is active, so cameras under hidden pages are collected too. The
// pointers are only borrowed from the scene.
void collectCameras(const GameObject& object, std::vector<const Camera*>& cameras) {
  for (const Camera* camera : object.getComponents<Camera>())
    cameras.push_back(camera);
  for (std::size_t i = 0; i < object.childCount(); ++i)
    collectCameras(object.child(i), cameras);
}

// The layer is held per object, so the whole subtree is walked; one stray part would be outside
// the turntable camera's mask.
bool allOnLayer(const GameObject& object, int layer) {
  if (object.layer() != layer) return false;
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    if (!allOnLayer(object.child(i), layer)) return false;
  }
  return true;
}

TEST_F(TurntableShowcaseTest, ShowsTheShippedFurnitureOnlyWhileTheEntryPageShows) {
  launchWith(HABITARO_FURNITURE_BUNDLE);
  EXPECT_EQ(models(), (std::vector<std::string>{"armchair", "sofa", "side_table", "floor_lamp"}));
  EXPECT_EQ(activeModels(), 1);
  const int layer = scene().layers().layerOf("Turntable");
  EXPECT_TRUE(allOnLayer(root(), layer));
  for (std::size_t i = 0; i < root().childCount(); ++i)
    EXPECT_NE(root().child(i).getComponent<BoxCollider>(), nullptr) << root().child(i).name();

  // Only the turntable's camera sees its layer, and it draws into what the page's picture shows.
  std::vector<const Camera*> cameras;
  for (std::size_t i = 0; i < scene().rootCount(); ++i)
    collectCameras(scene().root(i), cameras);
  // A mask has one bit per layer: were the layer 8, the bit would be 256. The other cameras must
  // have it clear, while the turntable's mask must equal it, so that it draws nothing else.
  for (const Camera* other : cameras) {
    if (other != &camera()) {
      EXPECT_EQ(other->cullingMask & (1u << layer), 0u);
    }
  }
  EXPECT_EQ(camera().cullingMask, 1u << layer);
  auto& image = *object("FirstPageUI/TurntableImage").getComponent<RawImage>();
  // Fatal checks, as the lines below dereference the target texture.
  ASSERT_TRUE(camera().enabled());
  ASSERT_TRUE(camera().targetTexture);
  EXPECT_EQ(image.texture, camera().targetTexture->asTexture());
  EXPECT_TRUE(image.enabled());
  // Drawn at the size it is shown at: no pixel more than the screen has for it.
  const Rect shown = image.screenRect();
  // The shown rectangle is in fractions of a pixel and a texture is not: a width of 799.6 expects
  // 800.
  EXPECT_EQ(camera().targetTexture->width(), std::lround(shown.width()));
  EXPECT_EQ(camera().targetTexture->height(), std::lround(shown.height()));

  tap("FirstPageUI/Click_Login");
  ASSERT_EQ(activePage(), "LoginPageUI");
  EXPECT_FALSE(root().activeInHierarchy());
  EXPECT_FALSE(camera().enabled());
  tap("LoginPageUI/Click_Back");
  ASSERT_EQ(activePage(), "FirstPageUI");
  EXPECT_TRUE(root().activeInHierarchy());
  EXPECT_TRUE(camera().enabled());
  EXPECT_EQ(activeModels(), 1);  // the same piece: the choice is made once
}

// Where the model's box lands in the camera's picture: the lowest and highest normalised device
// coordinates of its corners.
std::pair<glm::vec2, glm::vec2> pictureExtent(const GameObject& model, const Camera& camera) {
  // The camera must have a target texture: its size gives the projection the aspect of the
  // picture.
  const int width = camera.targetTexture->width();
  const int height = camera.targetTexture->height();
  const glm::mat4 viewProjection = camera.projectionMatrix(width, height) * camera.viewMatrix();
  // Inverted limits, so the first corner replaces both. A model without renderers keeps them and
  // fails the size check, since high minus low is then about -2e9.
  glm::vec2 low(1e9f), high(-1e9f);
  std::vector<const GameObject*> pending{&model};
  while (!pending.empty()) {
    const GameObject* object = pending.back();
    pending.pop_back();
    for (std::size_t i = 0; i < object->childCount(); ++i)
      pending.push_back(&object->child(i));
    for (const Renderer* renderer : object->getComponents<Renderer>()) {
      const Bounds& box = renderer->mesh->bounds;
      // The three bits of the index pick the sides: corner 5, binary 101, is max x, min y, max z.
      for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 local((corner & 1) ? box.max.x : box.min.x,
                              (corner & 2) ? box.max.y : box.min.y,
                              (corner & 4) ? box.max.z : box.min.z);
        const glm::vec4 clip =
            viewProjection * object->transform().localToWorld() * glm::vec4(local, 1.0f);
        // The perspective divide puts the picture between -1 and 1 on both axes; it holds for
        // corners in front of the camera, where w is positive.
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        low = glm::min(low, ndc);
        high = glm::max(high, ndc);
      }
    }
  }
  return {low, high};
}

TEST_F(TurntableShowcaseTest, FramesEveryPieceWholeAndLargeAtEveryTurn) {
  launchWith(HABITARO_FURNITURE_BUNDLE);
  for (std::size_t i = 0; i < root().childCount(); ++i) {
    GameObject& model = root().child(i);
    SCOPED_TRACE(model.name());
    // Exactly one piece is shown, whichever one the turntable chose at the start.
    for (std::size_t j = 0; j < root().childCount(); ++j)
      root().child(j).setActive(j == i);
    frames(1);  // the camera frames the piece now shown
    // No frame runs between these turns, so the camera stays as it was placed for the piece, and
    // that one placement has to suit every angle.
    for (const float yaw : {0.0f, 40.0f, 90.0f, 135.0f, 210.0f}) {
      SCOPED_TRACE(yaw);
      root().transform().setLocalRotation(
          glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)));
      // The picture is 2 units wide and high, so the 0.8 asked for below is 40% of one side.
      const auto [low, high] = pictureExtent(model, camera());
      EXPECT_GE(low.x, -1.0f);
      EXPECT_GE(low.y, -1.0f);
      EXPECT_LE(high.x, 1.0f);
      EXPECT_LE(high.y, 1.0f);
      // Large in the picture one way or the other, even a sofa seen from its narrow side.
      EXPECT_GT(std::max(high.x - low.x, high.y - low.y), 0.8f);
    }
  }
}

// The name also selects the file the test prepares, so it must match the comparisons in the loop;
// any other name gets the path that does not exist.
struct BundleFault {
  const char* name;
  std::vector<std::string> models;
  std::vector<std::string> warnings;
};

TEST_F(TurntableShowcaseTest, AFaultyBundleLeavesOutWhatCannotBeLoaded) {
  const std::vector<std::uint8_t> garbage(300, 0x5a);
  const std::vector<BundleFault> faults = {
      {"missing", {}, {"Turntable: no furniture from the bundle", "has no models to show"}},
      {"not a bundle", {}, {"Turntable: no furniture from the bundle", "has no models to show"}},
      {"one broken model", {"chair"}, {"Turntable: broken.prefab: "}},
  };
  for (const BundleFault& fault : faults) {
    SCOPED_TRACE(fault.name);
    std::filesystem::path bundle = data_.path() / "absent.bundle";
    if (std::string(fault.name) == "not a bundle") bundle = file("garbage.bundle", garbage);
    if (std::string(fault.name) == "one broken model") {
      // The archive itself is well formed and only the data of its second entry is no model, so
      // the chair beside it must still load.
      Result<std::vector<std::uint8_t>> archive =
          writeAssetBundle({{{"chair.prefab", BundleAssetKind::Prefab, "chair.glb"},
                             testing::makeFurnitureModel(800, 2, 0)},
                            {{"broken.prefab", BundleAssetKind::Prefab, "broken.glb"}, garbage}});
      ASSERT_TRUE(archive);
      bundle = file("mixed.bundle", archive.value());
    }
    launchWith(bundle);
    EXPECT_EQ(models(), fault.models);
    EXPECT_EQ(activeModels(), fault.models.empty() ? 0 : 1);
    for (const std::string& warning : fault.warnings)
      EXPECT_TRUE(logged(warning)) << warning;
    // Whatever came of it, the page stays usable.
    tap("FirstPageUI/Click_Login");
    EXPECT_EQ(activePage(), "LoginPageUI");
  }
}

}  // namespace
}  // namespace habitaro
