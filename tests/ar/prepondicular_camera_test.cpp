/*
 * Checks a follower that places a top-down camera over the selected model, turned to the AR
 * camera's heading, and the drag that is measured through that camera. The tests set the selection
 * by hand, turn the AR camera, run a frame so that the follower catches up, and then read the
 * camera's pose or move a finger and measure how far the model went. The model bobs meanwhile, so
 * its height is taken out before travel is compared.
 */
#include "ar/prepondicular_camera.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "ar/object_select_and_move.h"
#include "ar/when_object_is_selected.h"
#include "platform/gestures/drag_translate.h"
#include "platform/ui/ui_test_scene.h"

namespace habitaro {
namespace {

// The AR camera held 1.4 m up and pitched down, a selected model on the floor beside it, and the
// top-down camera that follows it and measures its drags.
class TopDownCameraTest : public ui_test::UiTest {
 protected:
  TopDownCameraTest() {
    arCamera = &scene.createObject("ArCamera");
    arCamera->transform().setPosition(glm::vec3(0.0f, 1.4f, 0.0f));
    GameObject& selectionObject = scene.createObject("Selection");
    selection = &selectionObject.addComponent<ObjectSelectAndMove>();
    model = &scene.createObject("sofa");
    model->transform().setPosition(glm::vec3(1.0f, 0.0f, 2.0f));
    // Not disabled here, so the model bobs from the first frames without a selection gesture.
    bobbing = &model->addComponent<WhenObjectIsSelected>();
    drag = &model->addComponent<DragTranslate>();

    perp = &scene.createObject("PerpCamera");
    perp->transform().setPosition(glm::vec3(-5.0f, 9.0f, -5.0f));
    auto& camera = perp->addComponent<Camera>();
    // Stays disabled in these tests: the follower moves its object and the drag measures through
    // it all the same.
    camera.setEnabled(false);
    drag->camera = camera;
    auto& follower = perp->addComponent<prepondicularCamera>();
    follower.osam = selection;
    follower.arCam = *arCamera;
    frames(1);
  }

  void lookWithYaw(float degrees) {
    // The right-hand turn applies first: 35° down about x, then the yaw about the upright axis.
    // Swapped, a yaw of 90° would leave the view level and rolled sideways instead of pitched
    // down.
    arCamera->transform().setRotation(
        glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)) *
        glm::angleAxis(glm::radians(35.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
  }

  GameObject* arCamera = nullptr;
  ObjectSelectAndMove* selection = nullptr;
  GameObject* model = nullptr;
  WhenObjectIsSelected* bobbing = nullptr;
  DragTranslate* drag = nullptr;
  GameObject* perp = nullptr;
};

TEST_F(TopDownCameraTest, WithNothingSelectedItStaysWhereItIs) {
  frames(3);
  EXPECT_EQ(perp->transform().position(), glm::vec3(-5.0f, 9.0f, -5.0f));
}

TEST_F(TopDownCameraTest, StandsOverTheModelLookingDownWithTheArCamerasHeading) {
  selection->selectedObj = model;
  for (const float yaw : {0.0f, 90.0f, -135.0f, 180.0f}) {
    SCOPED_TRACE(::testing::Message() << "yaw " << yaw);
    lookWithYaw(yaw);
    frames(1);
    const Transform& at = perp->transform();
    EXPECT_NEAR(at.position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(at.position().z, 2.0f, 1e-5f);
    // The model rises by about 0.25 / 60 = 0.004 m a frame meanwhile, so this tolerance also shows
    // that the camera does not follow the bobbing.
    EXPECT_NEAR(at.position().y, 3.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(at.forward(), glm::vec3(0.0f, -1.0f, 0.0f)), 0.0f, 1e-5f);
    // Screen up is the user's forward.
    const glm::vec3 forward(std::sin(glm::radians(yaw)), 0.0f, std::cos(glm::radians(yaw)));
    EXPECT_NEAR(glm::distance(at.up(), forward), 0.0f, 1e-5f);
  }
}

TEST_F(TopDownCameraTest, ItsHeightFollowsTheModelsScaleSinceItsFirstSelection) {
  selection->selectedObj = model;
  // A frame at scale 1 comes before the change, so 1 is the reference and the doubled model gives
  // 2 / 1 x 3 m = 6 m.
  frames(1);
  model->transform().setLocalScale(glm::vec3(2.0f));
  frames(1);
  EXPECT_NEAR(perp->transform().position().y, 6.0f, 1e-5f);
}

TEST_F(TopDownCameraTest, AFingerMovingUpTheScreenDragsTheModelAwayFromTheUser) {
  selection->selectedObj = model;
  for (const float yaw : {0.0f, 90.0f, -135.0f}) {
    SCOPED_TRACE(::testing::Message() << "yaw " << yaw);
    lookWithYaw(yaw);
    frames(1);
    const glm::vec3 before = model->transform().position();
    scene.input().touchDown(0, glm::vec2(540.0f, 700.0f));
    frames(1);
    for (int i = 1; i <= 10; ++i) {
      scene.input().touchMove(0, glm::vec2(540.0f, 700.0f + 30.0f * static_cast<float>(i)));
      frames(1);
    }
    scene.input().touchUp(0);
    frames(1);
    glm::vec3 moved = model->transform().position() - before;
    moved.y = 0.0f;
    // Also keeps the normalisation below away from a zero vector.
    ASSERT_GT(glm::length(moved), 0.1f);
    const glm::vec3 forward(std::sin(glm::radians(yaw)), 0.0f, std::cos(glm::radians(yaw)));
    // Within about 2.6° of the heading, since cos 2.6° = 0.999.
    EXPECT_GT(glm::dot(glm::normalize(moved), forward), 0.999f);
  }
}

TEST_F(TopDownCameraTest, ABobbingModelTravelsTheFingersWayOverTheFloorWithin1Percent) {
  // Measured over the plane it has bobbed to, the drag would come up short by that part of the
  // camera's 3 m height.
  selection->selectedObj = model;
  for (const float yaw : {0.0f, 60.0f, -150.0f}) {
    SCOPED_TRACE(::testing::Message() << "yaw " << yaw);
    lookWithYaw(yaw);
    frames(1);
    const glm::vec3 before = model->transform().position();
    // 400 px over 40 frames: the model rises and falls through its whole wave meanwhile.
    const glm::vec2 start(540.0f, 600.0f);
    scene.input().touchDown(0, start);
    frames(1);
    for (int i = 1; i <= 40; ++i) {
      // Each step is 10 px long (6 across, 8 up), so 40 of them make the 400 px used below.
      scene.input().touchMove(0, start + glm::vec2(6.0f, 8.0f) * static_cast<float>(i));
      frames(1);
      if (i == 20) {
        // Without a raised model the test would prove nothing: at a peak of 0.1 m, measuring at
        // the bobbed plane would lose 0.1 / 3 = 3.3 %, which the 1 % bound catches.
        ASSERT_GT(model->transform().position().y, 0.02f) << "the model should be bobbing";
      }
    }
    scene.input().touchUp(0);
    frames(1);
    glm::vec3 moved = model->transform().position() - before;
    moved.y = 0.0f;
    // The floor is 3 m below the camera: metres per pixel over it.
    const float metresPerPixel =
        2.0f * 3.0f * std::tan(glm::radians(drag->camera->fieldOfView) / 2.0f) / 1920.0f;
    const float expected = 400.0f * metresPerPixel;
    EXPECT_NEAR(glm::length(moved), expected, 0.01f * expected);
  }
}

TEST_F(TopDownCameraTest, AfterDeselectionTheDragMeasuresAtTheModelsOwnHeightAgain) {
  selection->selectedObj = model;
  frames(5);
  ASSERT_GT(model->transform().position().y, 0.0f);
  EXPECT_EQ(drag->planeHeight, std::optional<float>(0.0f)) << "while it bobs: its rest height";
  // No frame runs after this, so the plane height must be cleared by the call itself.
  bobbing->deselect();
  EXPECT_FALSE(drag->planeHeight.has_value());
}

}  // namespace
}  // namespace habitaro
