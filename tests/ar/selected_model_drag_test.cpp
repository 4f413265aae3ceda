#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "ar/object_select_and_move.h"
#include "ar/prepondicular_camera.h"
#include "ar/when_object_is_selected.h"
#include "platform/gestures/drag_translate.h"
#include "platform/ui/ui_test_scene.h"

namespace habitaro {
namespace {

// A selected model bobbing on the floor, dragged through the top-down camera that follows it: it
// must travel what the finger travels over the floor, not over the plane it happens to bob at.
class SelectedModelDragTest : public ui_test::UiTest {
 protected:
  SelectedModelDragTest() {
    arCamera = &scene.createObject("ArCamera");
    arCamera->transform().setPosition(glm::vec3(0.0f, 1.4f, 0.0f));
    auto& selection = scene.createObject("Selection").addComponent<ObjectSelectAndMove>();
    model = &scene.createObject("sofa");
    model->transform().setPosition(glm::vec3(0.5f, 0.0f, 2.0f));
    bobbing = &model->addComponent<WhenObjectIsSelected>();
    drag = &model->addComponent<DragTranslate>();
    GameObject& perp = scene.createObject("PerpCamera");
    camera = &perp.addComponent<Camera>();
    camera->setEnabled(false);
    drag->camera = *camera;
    auto& follower = perp.addComponent<prepondicularCamera>();
    follower.osam = selection;
    follower.arCam = *arCamera;
    selection.selectedObj = model;
    frames(1);
  }

  GameObject* arCamera = nullptr;
  GameObject* model = nullptr;
  WhenObjectIsSelected* bobbing = nullptr;
  DragTranslate* drag = nullptr;
  Camera* camera = nullptr;
};

TEST_F(SelectedModelDragTest, ABobbingModelTravelsTheFingersWayOverTheFloorWithin1Percent) {
  for (const float yaw : {0.0f, 60.0f, -150.0f}) {
    SCOPED_TRACE(::testing::Message() << "yaw " << yaw);
    arCamera->transform().setRotation(
        glm::angleAxis(glm::radians(yaw), glm::vec3(0.0f, 1.0f, 0.0f)) *
        glm::angleAxis(glm::radians(35.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
    frames(1);
    const glm::vec3 before = model->transform().position();
    // 400 px over 40 frames: the model rises and falls through its whole wave meanwhile.
    const glm::vec2 start(540.0f, 600.0f);
    scene.input().touchDown(0, start);
    frames(1);
    for (int i = 1; i <= 40; ++i) {
      scene.input().touchMove(0, start + glm::vec2(6.0f, 8.0f) * static_cast<float>(i));
      frames(1);
      if (i == 20) {
        ASSERT_GT(model->transform().position().y, 0.02f) << "the model should be bobbing";
      }
    }
    scene.input().touchUp(0);
    frames(1);
    glm::vec3 moved = model->transform().position() - before;
    moved.y = 0.0f;
    // The floor is 3 m below the camera: metres per pixel over it.
    const float metresPerPixel =
        2.0f * 3.0f * std::tan(glm::radians(camera->fieldOfView) / 2.0f) / 1920.0f;
    const float expected = 400.0f * metresPerPixel;
    EXPECT_NEAR(glm::length(moved), expected, 0.01f * expected);
  }
}

TEST_F(SelectedModelDragTest, AfterDeselectionTheDragMeasuresAtTheModelsOwnHeightAgain) {
  frames(5);
  ASSERT_GT(model->transform().position().y, 0.0f);
  EXPECT_EQ(drag->planeHeight, std::optional<float>(0.0f)) << "while it bobs: its rest height";
  bobbing->deselect();
  EXPECT_FALSE(drag->planeHeight.has_value());
}

}  // namespace
}  // namespace habitaro
