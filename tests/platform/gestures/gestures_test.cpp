#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/gestures/drag_translate.h"
#include "platform/gestures/pinch_scale.h"
#include "platform/gestures/twist_rotate.h"
#include "platform/ui/ui_test_scene.h"

namespace habitaro {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kCameraHeight = 3.0f;
const glm::vec2 kScreenCentre{540.0f, 960.0f};

// The app's scene around a placed model: an event system and a canvas, the model on the floor
// with the three gestures on, as the selection switches them on, and a top-down camera that only
// measures (disabled: it never draws) standing above the model like the app's.
class GesturesTest : public ui_test::UiTest {
 protected:
  GesturesTest() {
    GameObject& cameraObject = scene.createObject("PerpCamera");
    camera = &cameraObject.addComponent<Camera>();
    camera->setEnabled(false);
    model = &scene.createObject("Sofa");
    model->transform().setPosition({1.5f, 0.0f, -2.0f});
    twist = &model->addComponent<TwistRotate>();
    pinch = &model->addComponent<PinchScale>();
    pinch->sensitivity = 0.3f;
    drag = &model->addComponent<DragTranslate>();
    drag->camera = camera;
    placeCameraAboveModel(0.0f);
  }

  // Straight down from kCameraHeight at the model's x and z; screen up points along the yaw.
  void placeCameraAboveModel(float yawDegrees) {
    const glm::vec3 at = model->transform().position();
    Transform& transform = camera->gameObject().transform();
    transform.setPosition({at.x, kCameraHeight, at.z});
    transform.setRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)) *
                          glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
  }

  // Metres of floor (at the model's height) per screen pixel under the top-down camera.
  float metresPerPixel() {
    const float height = kCameraHeight - model->transform().position().y;
    return 2.0f * height * std::tan(glm::radians(camera->fieldOfView) / 2.0f) /
           static_cast<float>(scene.screen().height);
  }

  // Moves the given fingers (already down) in straight lines to their targets, one step a frame.
  void glide(int frameCount, const std::vector<int>& ids, const std::vector<glm::vec2>& from,
             const std::vector<glm::vec2>& to, float followYaw = std::nanf("")) {
    for (int step = 1; step <= frameCount; ++step) {
      const float along = static_cast<float>(step) / static_cast<float>(frameCount);
      for (std::size_t i = 0; i < ids.size(); ++i) {
        scene.input().touchMove(ids[i], from[i] + along * (to[i] - from[i]));
      }
      scene.runFrame();
      if (!std::isnan(followYaw)) placeCameraAboveModel(followYaw);
    }
  }

  void down(int id, glm::vec2 point) {
    scene.input().touchDown(id, point);
    scene.runFrame();
  }

  void up(int id) {
    scene.input().touchUp(id);
    scene.runFrame();
  }

  // The object's heading seen from above: counter-clockwise positive, in degrees.
  float headingDegrees() const {
    const glm::vec3 forward = model->transform().forward();
    return glm::degrees(std::atan2(forward.x, forward.z));
  }

  Camera* camera = nullptr;
  GameObject* model = nullptr;
  TwistRotate* twist = nullptr;
  PinchScale* pinch = nullptr;
  DragTranslate* drag = nullptr;
};

float wrapDegrees(float degrees) {
  return std::remainder(degrees, 360.0f);
}

TEST_F(GesturesTest, DragMovesTheModelByTheFingersTravelOverTheFloorWithin1Percent) {
  // Finger directions on the screen (0 right, 90 up) against the camera's yaw, with the camera
  // left where it was and re-placed above the model after every frame as the app does.
  const float yaws[] = {0.0f, 37.0f, 90.0f, 180.0f, 251.0f};
  const float directions[] = {0.0f, 45.0f, 90.0f, 160.0f, 270.0f};
  const float travelPixels = 300.0f;
  for (bool follow : {false, true}) {
    for (float yaw : yaws) {
      for (float direction : directions) {
        SCOPED_TRACE("yaw " + std::to_string(yaw) + " direction " + std::to_string(direction) +
                     (follow ? " camera follows" : " camera still"));
        model->transform().setPosition({1.5f, 0.0f, -2.0f});
        placeCameraAboveModel(yaw);
        const glm::vec3 start = model->transform().position();
        const float angle = glm::radians(direction);
        const glm::vec2 target =
            kScreenCentre + travelPixels * glm::vec2(std::cos(angle), std::sin(angle));
        down(0, kScreenCentre);
        glide(20, {0}, {kScreenCentre}, {target}, follow ? yaw : std::nanf(""));
        up(0);

        // Screen up is the yaw's forward over the floor; screen right is the user's right.
        const float psi = glm::radians(yaw);
        const glm::vec3 screenUp(std::sin(psi), 0.0f, std::cos(psi));
        const glm::vec3 screenRight(-std::cos(psi), 0.0f, std::sin(psi));
        const glm::vec3 expected = travelPixels * metresPerPixel() *
                                   (std::cos(angle) * screenRight + std::sin(angle) * screenUp);
        const glm::vec3 moved = model->transform().position() - start;
        EXPECT_LE(glm::length(moved - expected), 0.01f * glm::length(expected))
            << "moved " << moved.x << " " << moved.y << " " << moved.z << ", expected "
            << expected.x << " " << expected.y << " " << expected.z;
      }
    }
  }
}

TEST_F(GesturesTest, DragFollowsTheFingerOnScreenThroughAStillCamera) {
  // The model stays under the finger: the floor point under the finger's end is where it lands.
  down(0, kScreenCentre);
  glide(10, {0}, {kScreenCentre}, {kScreenCentre + glm::vec2(-200.0f, 350.0f)});
  const Ray ray = camera->screenPointToRay(kScreenCentre + glm::vec2(-200.0f, 350.0f));
  const glm::vec3 floorPoint = ray.origin + (-ray.origin.y / ray.direction.y) * ray.direction;
  EXPECT_NEAR(model->transform().position().x, floorPoint.x, 1e-3f);
  EXPECT_NEAR(model->transform().position().z, floorPoint.z, 1e-3f);
  EXPECT_EQ(model->transform().position().y, 0.0f);
}

TEST_F(GesturesTest, DragStartsPastItsThresholdWithoutLosingTheWayThere) {
  const glm::vec3 start = model->transform().position();
  down(0, kScreenCentre);
  glide(3, {0}, {kScreenCentre}, {kScreenCentre + glm::vec2(6.0f, 0.0f)});
  EXPECT_EQ(model->transform().position(), start) << "a resting finger must not move the model";
  glide(1, {0}, {kScreenCentre + glm::vec2(6.0f, 0.0f)}, {kScreenCentre + glm::vec2(10.0f, 0.0f)});
  EXPECT_NEAR(glm::distance(model->transform().position(), start), 10.0f * metresPerPixel(), 1e-4f);
}

TEST_F(GesturesTest, TwistTurnsAboutTheModelsDownwardAxisOncePastItsThreshold) {
  struct Case {
    float turnDegrees;  // counter-clockwise on the screen
    float sensitivity;
    float expectedHeadingChange;  // counter-clockwise seen from above
  };
  const Case cases[] = {
      {10.0f, 1.0f, 0.0f},     // below the threshold: resting fingers do nothing
      {40.0f, 1.0f, 40.0f},    // the 15 degrees before the start count too
      {-60.0f, 1.0f, -60.0f},  // clockwise
      {40.0f, 0.5f, 20.0f},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.turnDegrees) + " at " + std::to_string(test.sensitivity));
    twist->sensitivity = test.sensitivity;
    model->transform().setRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 1, 0)));
    const glm::vec3 position = model->transform().position();
    const float heading = headingDegrees();
    const glm::vec3 scale = model->transform().localScale();
    // Two fingers 300 px apart turn about a centre that itself slides: a two-finger pan.
    const float radius = 150.0f;
    const int steps = 30;
    scene.input().touchDown(1, kScreenCentre - glm::vec2(radius, 0.0f));
    scene.input().touchDown(2, kScreenCentre + glm::vec2(radius, 0.0f));
    scene.runFrame();
    for (int step = 1; step <= steps; ++step) {
      const float angle = glm::radians(test.turnDegrees) * static_cast<float>(step) / steps;
      const glm::vec2 centre = kScreenCentre + glm::vec2(4.0f * static_cast<float>(step), 0.0f);
      const glm::vec2 arm = radius * glm::vec2(std::cos(angle), std::sin(angle));
      scene.input().touchMove(1, centre - arm);
      scene.input().touchMove(2, centre + arm);
      scene.runFrame();
    }
    scene.input().touchUp(1);
    scene.input().touchUp(2);
    scene.runFrame();

    EXPECT_NEAR(wrapDegrees(headingDegrees() - heading), test.expectedHeadingChange, 0.05f);
    EXPECT_NEAR(glm::dot(model->transform().up(), glm::vec3(0, 1, 0)), 1.0f, 1e-5f);
    EXPECT_EQ(model->transform().position(), position) << "two fingers must not drag";
    EXPECT_EQ(model->transform().localScale(), scale) << "a twist at a steady span must not scale";
  }
}

TEST_F(GesturesTest, TwistTurnsAboutTheTiltedModelsOwnAxisAndFollowsTheFingersOnScreen) {
  // A model standing tilted keeps its own up axis; and through the camera looking down, a point
  // of the model turns on the screen the same way as the fingers.
  const glm::quat tilt = glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0));
  model->transform().setRotation(tilt);
  const glm::vec3 ownUp = model->transform().up();
  auto screenAngleOfRightEdge = [&] {
    const glm::vec3 world = model->transform().transformPoint({1.0f, 0.0f, 0.0f});
    const glm::vec4 clip =
        camera->projectionMatrix(1080, 1920) * camera->viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec3 centre = model->transform().position();
    const glm::vec4 centreClip =
        camera->projectionMatrix(1080, 1920) * camera->viewMatrix() * glm::vec4(centre, 1.0f);
    const glm::vec2 offset = glm::vec2(clip) / clip.w - glm::vec2(centreClip) / centreClip.w;
    // NDC to pixels keeps the angle only with the screen's aspect put back.
    return glm::degrees(std::atan2(offset.y * 1920.0f, offset.x * 1080.0f));
  };
  const float before = screenAngleOfRightEdge();
  down(1, kScreenCentre - glm::vec2(150.0f, 0.0f));
  down(2, kScreenCentre + glm::vec2(150.0f, 0.0f));
  const float angle = glm::radians(50.0f);
  const glm::vec2 arm = 150.0f * glm::vec2(std::cos(angle), std::sin(angle));
  glide(10, {1, 2},
        {kScreenCentre - glm::vec2(150.0f, 0.0f), kScreenCentre + glm::vec2(150.0f, 0.0f)},
        {kScreenCentre - arm, kScreenCentre + arm});
  EXPECT_NEAR(glm::length(model->transform().up() - ownUp), 0.0f, 1e-5f);
  EXPECT_GT(wrapDegrees(screenAngleOfRightEdge() - before), 30.0f)
      << "a counter-clockwise twist turns the model counter-clockwise on the screen";
}

TEST_F(GesturesTest, PinchScalesByTheSpanRatioToTheSensitivityOncePastItsThreshold) {
  // 0.05 inch at 420 dots per inch is 21 pixels of change in the fingers' distance.
  struct Case {
    float fromSpan;
    float toSpan;
    float sensitivity;
    float expectedScale;
  };
  const Case cases[] = {
      {300.0f, 318.0f, 0.3f, 1.0f},  // below the threshold
      {300.0f, 282.0f, 0.3f, 1.0f},
      {300.0f, 600.0f, 0.3f, std::pow(2.0f, 0.3f)},  // the way to the threshold counts too
      {300.0f, 150.0f, 0.3f, std::pow(0.5f, 0.3f)},
      {300.0f, 600.0f, 1.0f, 2.0f},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(std::to_string(test.fromSpan) + " to " + std::to_string(test.toSpan) + " at " +
                 std::to_string(test.sensitivity));
    pinch->sensitivity = test.sensitivity;
    model->transform().setLocalScale(glm::vec3(1.2f, 1.2f, 1.2f));
    model->transform().setRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    const glm::vec3 position = model->transform().position();
    // Fingers spread along a slanted line, so the line between them keeps its direction.
    const glm::vec2 along = glm::normalize(glm::vec2(3.0f, 4.0f));
    const glm::vec2 fromA = kScreenCentre - 0.5f * test.fromSpan * along;
    const glm::vec2 fromB = kScreenCentre + 0.5f * test.fromSpan * along;
    scene.input().touchDown(3, fromA);
    scene.input().touchDown(4, fromB);
    scene.runFrame();
    glide(15, {3, 4}, {fromA, fromB},
          {kScreenCentre - 0.5f * test.toSpan * along, kScreenCentre + 0.5f * test.toSpan * along});
    scene.input().touchUp(3);
    scene.input().touchUp(4);
    scene.runFrame();

    const glm::vec3 scale = model->transform().localScale();
    EXPECT_NEAR(scale.x, 1.2f * test.expectedScale, 1e-4f);
    EXPECT_EQ(scale.y, scale.x);
    EXPECT_EQ(scale.z, scale.x);
    EXPECT_NEAR(headingDegrees(), 0.0f, 1e-3f) << "a pinch must not twist";
    EXPECT_EQ(model->transform().position(), position) << "two fingers must not drag";
  }
}

TEST_F(GesturesTest, PinchThresholdFollowsTheScreensDotsPerInch) {
  scene.screen().dotsPerInch = 160.0f;  // 0.05 inch is 8 pixels
  const glm::vec2 a = kScreenCentre - glm::vec2(150.0f, 0.0f);
  const glm::vec2 b = kScreenCentre + glm::vec2(150.0f, 0.0f);
  down(3, a);
  down(4, b);
  glide(2, {3, 4}, {a, b}, {a, b + glm::vec2(10.0f, 0.0f)});
  EXPECT_NEAR(model->transform().localScale().x, std::pow(310.0f / 300.0f, 0.3f), 1e-5f);
}

TEST_F(GesturesTest, AFingerLeftAfterATwoFingerGestureDragsFromWhereItIs) {
  const glm::vec3 start = model->transform().position();
  const glm::vec2 a = kScreenCentre;
  const glm::vec2 b = kScreenCentre + glm::vec2(300.0f, 0.0f);
  down(1, a);
  down(2, b);
  glide(5, {1, 2}, {a, b}, {a + glm::vec2(0.0f, 200.0f), b + glm::vec2(0.0f, 200.0f)});
  up(2);
  EXPECT_EQ(model->transform().position(), start);
  // The remaining finger has travelled 200 px; only what it does from now on drags.
  const glm::vec2 from = a + glm::vec2(0.0f, 200.0f);
  glide(5, {1}, {from}, {from + glm::vec2(0.0f, 100.0f)});
  EXPECT_NEAR(glm::distance(model->transform().position(), start), 100.0f * metresPerPixel(),
              1e-4f);
}

TEST_F(GesturesTest, TouchesBegunOverTheUiAndDisabledGesturesMoveNothing) {
  GameObject& toolbar = panel("Toolbar", {0, 0}, {1080, 300});
  struct Case {
    std::string name;
    bool overUi;
    bool editorMouse;
    bool disabled;
  };
  const Case cases[] = {
      {"fingers begun over the toolbar", true, false, false},
      {"mouse pressed over the toolbar", true, true, false},
      {"gestures switched off", false, false, true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    scene.setPlatform(test.editorMouse ? PlatformFlavour::Editor : PlatformFlavour::Android);
    twist->setEnabled(!test.disabled);
    pinch->setEnabled(!test.disabled);
    drag->setEnabled(!test.disabled);
    const glm::vec3 position = model->transform().position();
    const glm::quat rotation = model->transform().rotation();
    const glm::vec3 scale = model->transform().localScale();
    const glm::vec2 start = test.overUi ? glm::vec2(300.0f, 150.0f) : glm::vec2(300.0f, 800.0f);

    // One finger (or the mouse) drags far over the floor.
    if (test.editorMouse) {
      scene.input().setMousePosition(start);
      scene.input().setMouseButton(true);
      scene.runFrame();
      for (int step = 1; step <= 10; ++step) {
        scene.input().setMousePosition(start + glm::vec2(0.0f, 60.0f * static_cast<float>(step)));
        scene.runFrame();
      }
      scene.input().setMouseButton(false);
      scene.runFrame();
    } else {
      down(0, start);
      glide(10, {0}, {start}, {start + glm::vec2(0.0f, 600.0f)});
      up(0);
      // Two fingers twist and spread.
      const glm::vec2 b = start + glm::vec2(400.0f, 0.0f);
      scene.input().touchDown(1, start);
      scene.input().touchDown(2, b);
      scene.runFrame();
      glide(10, {1, 2}, {start, b}, {start, start + glm::vec2(0.0f, 700.0f)});
      scene.input().touchUp(1);
      scene.input().touchUp(2);
      scene.runFrame();
    }
    EXPECT_EQ(model->transform().position(), position);
    EXPECT_EQ(model->transform().rotation(), rotation);
    EXPECT_EQ(model->transform().localScale(), scale);
  }
  toolbar.setActive(false);

  // The same mouse drag over the floor does move the model on the editor.
  scene.setPlatform(PlatformFlavour::Editor);
  drag->setEnabled(true);
  const glm::vec3 before = model->transform().position();
  scene.input().setMousePosition({300.0f, 800.0f});
  scene.input().setMouseButton(true);
  scene.runFrame();
  scene.input().setMousePosition({300.0f, 900.0f});
  scene.runFrame();
  EXPECT_NEAR(glm::distance(model->transform().position(), before), 100.0f * metresPerPixel(),
              1e-4f);
}

TEST_F(GesturesTest, ADragCutShortByDisablingStartsAfreshWhenEnabledAgain) {
  // The selection switches the drag off while two fingers are down and on again afterwards; a
  // finger that went on moving meanwhile must not make the model jump.
  const glm::vec3 start = model->transform().position();
  down(0, kScreenCentre);
  glide(5, {0}, {kScreenCentre}, {kScreenCentre + glm::vec2(0.0f, 50.0f)});
  const glm::vec3 afterFirst = model->transform().position();
  EXPECT_NEAR(glm::distance(afterFirst, start), 50.0f * metresPerPixel(), 1e-4f);
  drag->setEnabled(false);
  glide(5, {0}, {kScreenCentre + glm::vec2(0.0f, 50.0f)},
        {kScreenCentre + glm::vec2(0.0f, 250.0f)});
  EXPECT_EQ(model->transform().position(), afterFirst);
  drag->setEnabled(true);
  // The frame it is switched on in takes the finger where it is; the four steps after it drag.
  glide(5, {0}, {kScreenCentre + glm::vec2(0.0f, 250.0f)},
        {kScreenCentre + glm::vec2(0.0f, 300.0f)});
  EXPECT_NEAR(glm::distance(model->transform().position(), afterFirst), 40.0f * metresPerPixel(),
              1e-4f);
}

}  // namespace
}  // namespace habitaro
