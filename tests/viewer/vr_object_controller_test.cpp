// The viewer controller on a small scene of its own: a viewer root, a camera and models made of
// one box each, on a stepped clock of 1/60 s frames.

#include "viewer/vr_object_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/scene.h"
#include "platform/world/mesh_renderer.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

// SetUp registers this index under the name VRScene, and the replacement test expects the copy and
// its child on it.
constexpr int kViewerLayer = 9;

// Builds the scene by hand and wires the controller to it. The controller is a component of the
// root, so running scene frames is what drives it. The raw pointers refer to objects made in
// scene_ and are set in SetUp; the log sink is shared with the scene so that tests can read or
// clear its entries.
class VRObjectControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene_.log().addSink(log_);
    scene_.layers().setName(kViewerLayer, "VRScene");
    scene_.screen().width = 1080;
    scene_.screen().height = 1920;
    GameObject& cameraObject = scene_.createObject("ViewerCamera");
    // On the negative z axis, so that the distance to the world origin is exactly cameraDistance_.
    // Tests that need another distance move the camera before they reset the content.
    cameraObject.transform().setLocalPosition({0.0f, 0.0f, -cameraDistance_});
    camera_ = &cameraObject.addComponent<Camera>();
    camera_->fieldOfView = 60.0f;
    // With 60 degrees upright and this aspect, the tangent of the half angle across is 0.5 x tan
    // 30 = 0.2887. A sphere of radius 1 thus needs a distance of 1 / 0.2887 = 3.46, the number
    // many tests below build on.
    camera_->aspect = 0.5f;
    GameObject& arCameraObject = scene_.createObject("ArCamera");
    arCamera_ = &arCameraObject.addComponent<Camera>();
    root_ = &scene_.createObject("VrSceneHolder");
    controller_ = &root_->addComponent<VRObjectController>();
    controller_->camera = *camera_;
    controller_->ArCamera = *arCamera_;
    controller_->rotationDegree = 10.0f;
    controller_->scaleDegree = 0.05f;
    // The limits apply to the root's scale, which the user's gestures change; fitting scales the
    // copy below it instead.
    controller_->MinScale = 0.5f;
    controller_->MaxScale = 2.0f;
  }

  // An inactive template: a holder with one box of `size` centred at `centre`, below a child
  // object so that layers and activation have depth to reach.
  GameObject& makeTemplate(const std::string& name, glm::vec3 size,
                           glm::vec3 centre = glm::vec3(0.0f)) {
    GameObject& holder = scene_.createObject(name);
    GameObject& part = scene_.createObject("part", &holder);
    part.transform().setLocalPosition(centre);
    auto& renderer = part.addComponent<MeshRenderer>();
    renderer.mesh = sample_models::box(size);
    // The template is hidden once built. The controller shows a copy of it, and the tests check
    // that the template itself stays inactive.
    holder.setActive(false);
    return holder;
  }
  // A box whose bounding sphere has radius `radius`.
  GameObject& makeTemplateOfRadius(float radius) {
    // A cube with edge s has a half diagonal of s x sqrt(3) / 2, so s = 2r / sqrt(3). Radius 1
    // gives edges of 1.1547.
    return makeTemplate("model", glm::vec3(2.0f * radius / std::sqrt(3.0f)));
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i)
      scene_.runFrame();
  }
  // Counts entries that begin with the prefix. "Scaling" therefore covers both "Scaling:" and
  // "Scaling finished", while "Scaling:" leaves the latter out.
  int logged(const std::string& prefix) const {
    int count = 0;
    for (const LogEntry& entry : log_->entries())
      if (entry.text.rfind(prefix, 0) == 0) ++count;
    return count;
  }
  // D and d of the first "Scaling:" line.
  std::pair<float, float> firstScalingLine() const {
    for (const LogEntry& entry : log_->entries()) {
      if (entry.text.rfind("Scaling:", 0) != 0) continue;
      const std::size_t separator = entry.text.find(":----:");
      if (separator == std::string::npos) break;
      // The 8 skips "Scaling:" and the 6 skips ":----:", so both numbers are read without their
      // labels.
      return {std::stof(entry.text.substr(8, separator - 8)),
              std::stof(entry.text.substr(separator + 6))};
    }
    // Not fatal: the caller goes on with zeros, and its own comparisons then fail as well.
    ADD_FAILURE() << "no Scaling: line";
    return {0.0f, 0.0f};
  }
  // The first child of the root, which is the shown copy as long as a reset has left just one.
  // There must be a child when this is called.
  GameObject& copy() { return root_->child(0); }
  // Degrees from -180 to 180, zero when the root faces +z and positive when it has turned towards
  // +x.
  float yawOfRoot() const {
    const glm::vec3 forward = root_->transform().rotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(forward.x, forward.z));
  }

  float cameraDistance_ = 100.0f;
  Scene scene_;
  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
  Camera* camera_ = nullptr;
  Camera* arCamera_ = nullptr;
  GameObject* root_ = nullptr;
  VRObjectController* controller_ = nullptr;
};

// The distance is read from the controller's log line, not from a getter. The expected value is
// margin x radius / min(tan across, tan up), with half angles: for the last case tan 20 x 0.5625 =
// 0.2047, and 3 / 0.2047 = 14.65.
TEST_F(VRObjectControllerTest, TheFitDistanceIsTheLargerOfTheAcrossAndUpFits) {
  struct Case {
    float fieldOfView;
    float aspect;
    float margin;
    float radius;
    float fitDistance;
  };
  const Case cases[] = {
      {60.0f, 0.5f, 1.0f, 1.0f, 3.4641f},      // portrait: the horizontal constraint decides
      {60.0f, 2.0f, 1.0f, 1.0f, 1.7321f},      // landscape: the vertical one does
      {60.0f, 0.5f, 2.0f, 1.0f, 6.9282f},      // the margin scales the distance
      {40.0f, 0.5625f, 1.0f, 3.0f, 14.6532f},  // the app's own lens
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fieldOfView);
    SCOPED_TRACE(c.aspect);
    // firstScalingLine takes the earliest entry, so the lines of the previous case have to go
    // first.
    log_->clear();
    camera_->fieldOfView = c.fieldOfView;
    camera_->aspect = c.aspect;
    controller_->marginPercentage = c.margin;
    controller_->resetVrScene(makeTemplateOfRadius(c.radius));
    // One frame is enough: the camera at 100 is far out of range of every case, so the first frame
    // already scales and logs.
    frames(1);
    const auto [D, d] = firstScalingLine();
    EXPECT_NEAR(D, c.fitDistance, 2e-3f);
    EXPECT_NEAR(d, cameraDistance_, 1e-3f);
  }
}

TEST_F(VRObjectControllerTest, FittingGrowsOrShrinksTheCopyUntilItFitsThenStopsForGood) {
  // With the camera 10 000 away the fitting converges within a few seconds from either side.
  camera_->gameObject().transform().setLocalPosition({0.0f, 0.0f, -10000.0f});
  // The camera distance suits a radius of 10000 x 0.2887, about 2887. The first two radii have to
  // grow to reach it and 9000 has to shrink.
  for (const float radius : {0.05f, 2.0f, 9000.0f}) {
    SCOPED_TRACE(radius);
    log_->clear();
    controller_->resetVrScene(makeTemplateOfRadius(radius));
    frames(600);
    // Exactly one entry after 600 frames shows that the fitting did not start again once it had
    // finished.
    ASSERT_EQ(logged("Scaling finished"), 1);
    EXPECT_FALSE(controller_->activateCenteringScaling);
    // Half the diagonal of the bounds is the radius of the sphere around them, the measure the fit
    // works with.
    const float fitted = glm::length(controller_->bounds.size()) * 0.5f;
    const float fitDistance = fitted / std::tan(std::atan(0.5f * std::tan(glm::radians(30.0f))));
    // The fitting stops once the distance is within 1.2, and 0.5 more is allowed as slack.
    EXPECT_NEAR(fitDistance, 10000.0f, 1.2f + 0.5f);
    EXPECT_NEAR(glm::length(controller_->MeshCenter), 0.0f, 1e-2f);
    // Growing or shrinking, the copy is what was scaled; the root kept its scale.
    EXPECT_EQ(root_->transform().localScale(), glm::vec3(1.0f));
    EXPECT_NE(copy().transform().localScale(), glm::vec3(1.0f));
  }
}

TEST_F(VRObjectControllerTest, AFitAlreadyWithinRangeFinishesAtOnceAndDoesNotScale) {
  // D = 3.46 for radius 1; the camera at 4 is within 1.2 of it.
  camera_->gameObject().transform().setLocalPosition({0.0f, 0.0f, -4.0f});
  controller_->resetVrScene(makeTemplateOfRadius(1.0f));
  frames(30);
  EXPECT_EQ(logged("Scaling finished"), 1);
  // No "Scaling:" entry means that the range was checked before a scaling step was taken.
  EXPECT_EQ(logged("Scaling:"), 0);
  EXPECT_EQ(copy().transform().localScale(), glm::vec3(1.0f));
}

TEST_F(VRObjectControllerTest, ReplacingTheContentLeavesOneCopyAtTheOriginOnTheViewerLayer) {
  // Both the root and the second template start away from the origin, so a copy found at the world
  // origin has taken over neither offset.
  root_->transform().setLocalPosition({3.0f, 0.0f, 0.0f});
  GameObject& first = makeTemplate("first", glm::vec3(1.0f));
  GameObject& second = makeTemplate("second", glm::vec3(1.0f));
  second.transform().setLocalPosition({5.0f, 1.0f, 2.0f});
  controller_->resetVrScene(first);
  controller_->resetVrScene(second);
  ASSERT_EQ(root_->childCount(), 1u);
  EXPECT_EQ(copy().name(), "second");
  EXPECT_TRUE(copy().activeSelf());
  EXPECT_FALSE(second.activeSelf()) << "the template itself stays hidden";
  EXPECT_NEAR(glm::length(copy().transform().position()), 0.0f, 1e-5f);
  EXPECT_EQ(copy().layer(), kViewerLayer);
  EXPECT_EQ(copy().child(0).layer(), kViewerLayer);
  // The first reset finds no child to remove, so this entry comes from the second one alone.
  EXPECT_EQ(logged("childs:1"), 1);
  EXPECT_TRUE(controller_->activateCenteringScaling);
}

TEST_F(VRObjectControllerTest, ItsOwnCopyHandedBackGoesWithTheOldContentAndLeavesNothing) {
  controller_->resetVrScene(makeTemplate("first", glm::vec3(1.0f)));
  // The template is itself a child of the root here, so removing the old content removes it before
  // there is anything to copy.
  controller_->resetVrScene(copy());
  EXPECT_EQ(root_->childCount(), 0u);
  frames(2);  // nothing to fit or turn, and nothing freed is touched
  // Fitting stays armed, since without content there is nothing that could finish it.
  EXPECT_TRUE(controller_->activateCenteringScaling);
}

TEST_F(VRObjectControllerTest, HoldingTheKeyAEndsTheDestroyingLoopEarly) {
  controller_->resetVrScene(makeTemplate("first", glm::vec3(1.0f)));
  // A second child is needed to see the loop end early; with one child it would be over after the
  // first removal anyway.
  scene_.createObject("another", root_);
  scene_.input().setKey(Key::A, true);
  frames(1);
  controller_->resetVrScene(makeTemplate("second", glm::vec3(1.0f)));
  // Of two children the first went, then the loop ended; the copy came after the other one.
  EXPECT_EQ(logged("childs:2"), 1);
  // A loop that ran to its end would have logged this count for the child still left.
  EXPECT_EQ(logged("childs:1"), 0);
  ASSERT_EQ(root_->childCount(), 2u);
  EXPECT_EQ(root_->child(0).name(), "another");
  EXPECT_EQ(root_->child(1).name(), "second");
}

TEST_F(VRObjectControllerTest, AResetWithoutATemplateKeepsTheContentAndRestartsFitting) {
  camera_->gameObject().transform().setLocalPosition({0.0f, 0.0f, -4.0f});
  controller_->resetVrScene(makeTemplateOfRadius(1.0f));
  frames(2);
  ASSERT_FALSE(controller_->activateCenteringScaling);
  // 1.7 lies within the limits of 0.5 and 2, so the clamping would leave it alone. The reset has
  // to bring it back to 1.
  root_->transform().setLocalScale(glm::vec3(1.7f));
  GameObject* shown = &copy();
  controller_->resetVrScene();
  // The address is compared, so a fresh copy of the same model would not pass.
  EXPECT_EQ(&copy(), shown);
  EXPECT_EQ(root_->childCount(), 1u);
  EXPECT_EQ(root_->transform().localScale(), glm::vec3(1.0f));
  EXPECT_TRUE(controller_->activateCenteringScaling);
  frames(1);
  // The log was not cleared: one entry is from the first fit and the other from the restarted one.
  EXPECT_EQ(logged("Scaling finished"), 2);
}

TEST_F(VRObjectControllerTest, TheRootScaleIsBroughtBackIntoItsLimitsEveryFrame) {
  controller_->resetVrScene(makeTemplateOfRadius(1.0f));
  struct Case {
    float maxScale;
    glm::vec3 before;
    float after;
  };
  const Case cases[] = {
      {2.0f, glm::vec3(5.0f), 2.0f},
      {2.0f, glm::vec3(0.1f), 0.5f},
      {2.0f, {1.5f, 3.0f, 0.2f}, 1.5f},  // uniform again, from x
      {0.0f, glm::vec3(5.0f), 5.0f},     // MaxScale not set: no upper limit, never 0
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.after);
    controller_->MaxScale = c.maxScale;
    root_->transform().setLocalScale(c.before);
    frames(1);
    EXPECT_EQ(root_->transform().localScale(), glm::vec3(c.after));
  }
  // Only the last case leaves MaxScale at zero, and it runs for a single frame.
  EXPECT_EQ(logged("VRObjectController: MaxScale is not set"), 1);
}

TEST_F(VRObjectControllerTest, WithoutAShownChildTheFrameStopsAfterTheLimits) {
  root_->transform().setLocalPosition({2.0f, 0.0f, 0.0f});
  frames(5);  // no child at all
  EXPECT_EQ(root_->transform().position(), glm::vec3(2.0f, 0.0f, 0.0f));
  controller_->resetVrScene(makeTemplateOfRadius(1.0f));
  // The content is still there but hidden, which has to count the same as having no child.
  copy().setActive(false);
  root_->transform().setLocalScale(glm::vec3(9.0f));
  frames(5);
  EXPECT_EQ(root_->transform().position(), glm::vec3(2.0f, 0.0f, 0.0f));
  // Clamped from 9 to 2 although nothing is shown, so the limits are applied before the check for
  // a shown child.
  EXPECT_EQ(root_->transform().localScale(), glm::vec3(2.0f));
  // The short prefix rules out scaling steps and a finished fit alike.
  EXPECT_EQ(logged("Scaling"), 0);
}

TEST_F(VRObjectControllerTest, CenteringMovesTheModelsCentreToTheOriginBySmoothSteps) {
  camera_->gameObject().transform().setLocalPosition({0.0f, 0.0f, -4.0f});
  // The centre lies off the axis in x and y, so moving the root has to make up for an offset
  // inside the model.
  controller_->resetVrScene(makeTemplate("offset", glm::vec3(1.0f), {3.0f, 1.0f, 0.0f}));
  frames(1);
  // The box spans x 2.5..3.5 and the origin is inside the bounds: centre 1.75, a tenth moved.
  EXPECT_NEAR(root_->transform().position().x, -0.175f, 1e-4f);
  // Bounds that include the origin equal the box's own once the box covers the origin. From then
  // on both have the same centre, so the steps can settle on the model's true middle.
  frames(200);
  const Bounds model = VRObjectController::modelBoundsOf(*root_);
  EXPECT_NEAR(glm::length(model.center()), 0.0f, 1e-3f);
}

TEST_F(VRObjectControllerTest, BrokenOrEmptyModelsAreNeitherMeasuredNorScaled) {
  camera_->gameObject().transform().setLocalPosition({0.0f, 0.0f, -10000.0f});
  // A model without renderers: nothing to fit, so the copy keeps its scale for ever.
  GameObject& empty = scene_.createObject("empty");
  empty.setActive(false);
  controller_->resetVrScene(empty);
  // Two seconds without a renderer must neither scale the copy nor log a finished fit; the count
  // at the end of the test covers these frames too.
  frames(120);
  EXPECT_EQ(copy().transform().localScale(), glm::vec3(1.0f));
  // A renderer with non-finite bounds beside a sound one: only the sound one counts.
  GameObject& broken = makeTemplate("broken", glm::vec3(1.0f));
  GameObject& bad = scene_.createObject("bad", &broken);
  auto mesh = sample_models::box(glm::vec3(1.0f));
  // One infinite side is enough to make the size and centre of merged bounds useless, so this
  // renderer has to be left out as a whole.
  mesh->bounds.max.x = std::numeric_limits<float>::infinity();
  bad.addComponent<MeshRenderer>().mesh = mesh;
  controller_->resetVrScene(broken);
  frames(600);
  const glm::vec3 scale = copy().transform().localScale();
  // A unit box has a radius of 0.87 and needs a distance of about 3, so with the camera at 10000
  // the sound part must have grown.
  EXPECT_TRUE(std::isfinite(scale.x) && scale.x > 1.0f) << scale.x;
  EXPECT_EQ(logged("Scaling finished"), 1);
}

// One-finger gestures. Each step is a frame; the case says what the root did at the end.
struct GestureStep {
  // Hold changes no input and just lets a frame pass. Up uses the finger alone and ignores the
  // position.
  enum Kind { Down, Move, Up, Hold } kind;
  int finger = 0;
  glm::vec2 position{0.0f};
};
// The expectations are checked right after the last step, when fingers without an Up step are
// still down.
struct GestureCase {
  const char* name;
  std::vector<GestureStep> steps;
  // True if the yaw ends more than 1 degree from zero. Even the short turns pass that: 3 frames of
  // 10 px give 30 x 10 / 60 = 5 degrees.
  bool turned;
  float scale;  // the root's scale at the end
};

// Leaves the finger down, so further moves or an Up can be appended. With 0 frames it is just the
// touch.
std::vector<GestureStep> drag(int finger, glm::vec2 from, glm::vec2 step, int frames) {
  std::vector<GestureStep> steps{{GestureStep::Down, finger, from}};
  for (int i = 1; i <= frames; ++i)
    steps.push_back({GestureStep::Move, finger, from + step * static_cast<float>(i)});
  return steps;
}
// Joins two sequences in time order, which lets the table below read as a sentence.
std::vector<GestureStep> operator+(std::vector<GestureStep> a, const std::vector<GestureStep>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Continues a finger that is already down. The start is its last position, so the first step lands
// one step beyond it.
std::vector<GestureStep> moves(int finger, glm::vec2 from, glm::vec2 step, int frames) {
  std::vector<GestureStep> steps;
  for (int i = 1; i <= frames; ++i)
    steps.push_back({GestureStep::Move, finger, from + step * static_cast<float>(i)});
  return steps;
}
std::vector<GestureStep> up(int finger) {
  return {{GestureStep::Up, finger}};
}

TEST_F(VRObjectControllerTest, OneFingerTurnsHorizontallyAndScalesVerticallyUntilLifted) {
  // exp(10 px x 0.05 x 1/60) per frame: 10 frames of 10 px up scale by exp(0.0833) = 1.087.
  const float upTen = std::exp(10.0f * 10.0f * 0.05f / 60.0f);
  const glm::vec2 start(500.0f, 900.0f);
  const GestureCase cases[] = {
      {"horizontal turns", drag(0, start, {10, 0}, 10) + up(0), true, 1.0f},
      {"vertical scales", drag(0, start, {0, 10}, 10) + up(0), false, upTen},
      {"both clear: horizontal wins", drag(0, start, {10, 10}, 10) + up(0), true, 1.0f},
      {"a turn stays a turn",
       drag(0, start, {10, 0}, 3) + moves(0, start + glm::vec2(30, 0), {0, 10}, 10), true, 1.0f},
      {"a scale stays a scale",
       drag(0, start, {0, 10}, 10) + moves(0, start + glm::vec2(0, 100), {10, 0}, 5), false, upTen},
      {"lifting frees the mode", drag(0, start, {10, 0}, 3) + up(0) + drag(0, start, {0, 10}, 10),
       true, upTen},
      {"movement within the sensitivity chooses nothing", drag(0, start, {0.5f, 0.5f}, 10), false,
       1.0f},
      {"two fingers do nothing",
       drag(0, start, {0, 0}, 0) + drag(1, {100, 100}, {0, 0}, 0) +
           std::vector<GestureStep>{{GestureStep::Move, 0, start + glm::vec2(50, 0)},
                                    {GestureStep::Move, 0, start + glm::vec2(100, 0)},
                                    {GestureStep::Move, 0, start + glm::vec2(100, 80)}},
       false, 1.0f},
      {"three fingers: the first acts alone",
       drag(0, start, {0, 0}, 0) + drag(1, {100, 100}, {0, 0}, 0) + drag(2, {200, 200}, {0, 0}, 0) +
           moves(0, start, {0, 10}, 10) + moves(1, {100, 100}, {20, 0}, 3),
       false, upTen},
  };
  for (const GestureCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Some cases end with fingers still down. They are lifted and two frames run, so that the next
    // case starts without touches.
    for (int finger = 0; finger < 3; ++finger)
      scene_.input().touchUp(finger);
    frames(2);
    // The rotation is set back by hand and the mode is cleared below, so a turn from one case
    // cannot show up in the next.
    root_->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    controller_->resetVrScene(makeTemplateOfRadius(1.0f));
    controller_->ScalingOrRotating = 0;
    controller_->activateCenteringScaling = false;  // only the gesture acts on the root
    frames(1);
    for (const GestureStep& step : c.steps) {
      switch (step.kind) {
        case GestureStep::Down:
          scene_.input().touchDown(step.finger, step.position);
          break;
        case GestureStep::Move:
          scene_.input().touchMove(step.finger, step.position);
          break;
        case GestureStep::Up:
          scene_.input().touchUp(step.finger);
          break;
        case GestureStep::Hold:
          break;
      }
      // Each step gets a frame of its own; several moves within one frame would reach the
      // controller as a single larger one.
      frames(1);
    }
    EXPECT_EQ(std::abs(yawOfRoot()) > 1.0f, c.turned) << yawOfRoot();
    EXPECT_NEAR(root_->transform().localScale().x, c.scale, 1e-3f);
  }
  // Counted over the whole table, as the log is not cleared between cases.
  EXPECT_GT(logged("2 fingers"), 0);
}

TEST_F(VRObjectControllerTest, TheTurnFollowsTheFingerAboutTheModelsCentreAndTheMouseDoesTheSame) {
  // The same path is played as a touch on Android and as a mouse drag in the editor, and both have
  // to give the same angle.
  for (const PlatformFlavour platform : {PlatformFlavour::Android, PlatformFlavour::Editor}) {
    SCOPED_TRACE(static_cast<int>(platform));
    scene_.setPlatform(platform);
    root_->transform().setLocalRotation(glm::quat(1, 0, 0, 0));
    root_->transform().setLocalPosition(glm::vec3(0.0f));
    controller_->resetVrScene(makeTemplateOfRadius(1.0f));
    controller_->activateCenteringScaling = false;
    frames(1);
    const glm::vec2 start(300.0f, 900.0f);
    auto press = [&](glm::vec2 at) {
      if (platform == PlatformFlavour::Editor) {
        // The position is set before the button goes down, so the drag begins at the start point
        // and not where the mouse was left.
        scene_.input().setMousePosition(at);
        scene_.input().setMouseButton(true);
      } else {
        scene_.input().touchDown(0, at);
      }
    };
    auto moveTo = [&](glm::vec2 at) {
      if (platform == PlatformFlavour::Editor) {
        scene_.input().setMousePosition(at);
      } else {
        scene_.input().touchMove(0, at);
      }
    };
    press(start);
    frames(1);
    // 18 frames of 20 px: 10 degrees per pixel-second x 360 px / 60 = 60 degrees towards +x.
    for (int i = 1; i <= 18; ++i) {
      moveTo(start + glm::vec2(20.0f * static_cast<float>(i), 0.0f));
      frames(1);
    }
    EXPECT_NEAR(yawOfRoot(), 60.0f, 0.5f);
    // The model's centre stayed where it was: it turned about itself.
    EXPECT_NEAR(glm::length(VRObjectController::modelBoundsOf(*root_).center()), 0.0f, 1e-4f);
    if (platform == PlatformFlavour::Editor) {
      scene_.input().setMouseButton(false);
    } else {
      scene_.input().touchUp(0);
    }
    frames(1);
    // Zero means neither turning nor scaling, so the next press is free to choose.
    EXPECT_EQ(controller_->ScalingOrRotating, 0);
  }
}

TEST_F(VRObjectControllerTest, AScaleGestureBeyondItsBoundsIsIgnoredForTheFrame) {
  controller_->resetVrScene(makeTemplateOfRadius(1.0f));
  controller_->activateCenteringScaling = false;
  // Moves the per-frame limit out of the way, so that only the gesture's own bound of 8 can stop
  // the scaling.
  controller_->MaxScale = 100.0f;
  controller_->scaleDegree = 1.0f;  // 60 px up: a factor e
  frames(1);
  root_->transform().setLocalScale(glm::vec3(3.0f));
  scene_.input().touchDown(0, {500, 500});
  frames(1);
  // 60 px x 1 / 60 gives exp(1), and 3 x 2.718 = 8.15 is just beyond 8.
  scene_.input().touchMove(0, {500, 560});
  frames(1);
  EXPECT_NEAR(root_->transform().localScale().x, 3.0f, 1e-4f) << "3 e is beyond 8";
  // Moves 30 px down from 560, the position of the ignored frame. The factor is exp(-30 / 60) and
  // the scale 1.82, so the ignored movement is dropped and not made up for later.
  scene_.input().touchMove(0, {500, 530});
  frames(1);
  EXPECT_NEAR(root_->transform().localScale().x, 3.0f * std::exp(-0.5f), 1e-3f);
}

TEST_F(VRObjectControllerTest, ActivationSwitchesTheCamerasAndTheStudio) {
  GameObject& studio = scene_.createObject("studio");
  studio.setActive(false);
  controller_->studio = studio;
  // The viewer camera and the studio start switched off, so finding them on afterwards is the work
  // of the activation.
  camera_->setEnabled(false);
  controller_->ActivateVrScene();
  EXPECT_TRUE(camera_->enabled());
  EXPECT_FALSE(arCamera_->enabled());
  EXPECT_TRUE(studio.activeSelf());
  controller_->DeActivateVrScene();
  EXPECT_FALSE(camera_->enabled());
  EXPECT_TRUE(arCamera_->enabled());
  EXPECT_FALSE(studio.activeSelf());
  // Without an AR camera (or studio) wired, the viewer camera still switches.
  controller_->ArCamera = Ref<Camera>();
  controller_->studio = Ref<GameObject>();
  controller_->ActivateVrScene();
  EXPECT_TRUE(camera_->enabled());
}

}  // namespace
}  // namespace habitaro
