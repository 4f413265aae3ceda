// The viewer as the app builds it: the gains and limits chosen for a 1080 x 1920 screen at 60
// frames per second, the camera and the studio set's place in the scene.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/world/camera.h"
#include "support/sample_models.h"
#include "support/viewer_stage.h"
#include "viewer/studio_floor.h"

namespace habitaro {
namespace {

class ViewerSetUpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    GameObject& holder = stage_.scene.createObject("Model");
    GameObject& part = stage_.scene.createObject("part", &holder);
    part.addComponent<MeshRenderer>().mesh = sample_models::box({2.0f, 0.9f, 0.9f});
    holder.setActive(false);
    stage_.show(holder);
    stage_.frames(180);
    ASSERT_FALSE(stage_.controller->activateCenteringScaling);
  }
  float yaw() const {
    const glm::vec3 forward = stage_.root->transform().rotation() * glm::vec3(0, 0, 1);
    const float degrees = glm::degrees(std::atan2(forward.x, forward.z));
    return degrees < 0.0f ? degrees + 360.0f : degrees;
  }
  // One finger from `from` to `to` in equal steps over one second of 1/60 s frames.
  void drag(glm::vec2 from, glm::vec2 to) {
    Input& input = stage_.scene.input();
    input.touchDown(0, from);
    stage_.frames(1);
    for (int i = 1; i <= 60; ++i) {
      input.touchMove(0, glm::mix(from, to, static_cast<float>(i) / 60.0f));
      stage_.frames(1);
    }
    input.touchUp(0);
    stage_.frames(1);
  }
  float rootScale() const { return stage_.root->transform().localScale().x; }

  testing::ViewerStage stage_;
};

TEST_F(ViewerSetUpTest, ADragAcrossTheScreenTurnsHalfATurnAndAFullVerticalOneSpansTheLimits) {
  drag({40.0f, 900.0f}, {1080.0f - 40.0f, 900.0f});
  // 1000 pixels of the 1080 across: 10 x 1000 / 60 degrees.
  EXPECT_NEAR(yaw(), 166.7f, 0.5f);
  EXPECT_EQ(rootScale(), 1.0f);
  // Up the whole screen from the fitted size: twice as large at most, then down to half.
  drag({540.0f, 0.0f}, {540.0f, 1920.0f});
  stage_.frames(1);
  EXPECT_FLOAT_EQ(rootScale(), 2.0f);
  drag({540.0f, 1920.0f}, {540.0f, 0.0f});
  stage_.frames(1);
  EXPECT_NEAR(rootScale(), 0.5f, 1e-3f);
}

TEST_F(ViewerSetUpTest, TheStudioStandsOutsideTheRootUnderTheModelAndShowsOnlyWithTheCamera) {
  GameObject& studio = *stage_.controller->studio;
  EXPECT_EQ(stage_.root->childCount(), 1u);
  EXPECT_FALSE(studio.isDescendantOf(*stage_.root));
  const Camera& camera = *stage_.controller->camera;
  EXPECT_EQ(camera.cullingMask, 1u << kVrSceneLayer);
  EXPECT_EQ(studio.child(0).layer(), kVrSceneLayer);
  // The floor lies its hair under the model's lowest point, also after the user scaled it.
  const auto bottom = [&] {
    const Bounds model = VRObjectController::modelBoundsOf(*stage_.root);
    const glm::vec3 size = model.size();
    return model.min.y - StudioFloor::kSinkOfSize * std::max({size.x, size.y, size.z});
  };
  EXPECT_NEAR(studio.transform().position().y, bottom(), 1e-2f);
  drag({540.0f, 600.0f}, {540.0f, 1200.0f});
  stage_.frames(60);
  EXPECT_GT(rootScale(), 1.2f);
  EXPECT_NEAR(studio.transform().position().y, bottom(), 1e-2f);
  // Leaving the viewer hides the studio with the camera.
  EXPECT_TRUE(camera.enabled() && studio.activeInHierarchy());
  stage_.controller->DeActivateVrScene();
  EXPECT_FALSE(camera.enabled() || studio.activeInHierarchy());
}

}  // namespace
}  // namespace habitaro
