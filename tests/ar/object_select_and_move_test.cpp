/*
 * Drives a selection component with simulated touches and mouse clicks, then checks which model it
 * selects, which components it switches on, what it logs and how often the device vibrates. A
 * driver component polls the selection once a frame, so a step here is an input change followed by
 * a number of frames. Time is thus counted in frames of 1/60 s: a hold selects after 0.5 s, a lift
 * within 0.3 s deselects, and a press of a length between the two does neither.
 */
#include "ar/object_select_and_move.h"

#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "ar/when_object_is_selected.h"
#include "platform/device/vibration.h"
#include "platform/gestures/drag_translate.h"
#include "platform/gestures/pinch_scale.h"
#include "platform/gestures/twist_rotate.h"
#include "platform/log.h"
#include "platform/ui/ui_test_scene.h"
#include "platform/world/box_collider.h"

namespace habitaro {
namespace {

constexpr int kArticles = 8;
// The centre of the view, straight at the sofa; x 540 lies 20 px left of the button, which starts
// at x 560.
constexpr glm::vec2 kOnModel{540.0f, 960.0f};
// At 3 m the 1 m collider reaches about 333 px from the centre (0.5 / 2.5 / tan 30° x 960), so y
// 200 passes well below it.
constexpr glm::vec2 kOnFloor{540.0f, 200.0f};
// A button drawn over the right half of the model.
constexpr glm::vec2 kButtonMin{560.0f, 900.0f};
constexpr glm::vec2 kOnButtonOverModel{600.0f, 960.0f};

// Runs the selection input once a frame, after the event system, as tap-to-place does in AR mode.
class SelectionDriver : public Component {
 public:
  Ref<ObjectSelectAndMove> selection;
  bool selected = false;
  void update() override { selected = selection->isObjectSelected(); }
};

// An AR camera at the origin looking along +z at a placed sofa 3 m away, whose collider sits on a
// child part (as a model's parts carry theirs), and a button over part of it.
class SelectionTest : public ui_test::UiTest {
 protected:
  SelectionTest() {
    scene.log().addSink(log);
    auto vibration = std::make_unique<RecordedVibration>(true);
    // Taken before the move, which leaves the unique_ptr empty; the scene owns the device from
    // then on.
    motor = vibration.get();
    scene.setVibration(std::move(vibration));
    button("Button", kButtonMin, glm::vec2(200.0f, 120.0f), buttonClicks);

    GameObject& cameraObject = scene.createObject("ArCamera");
    auto& camera = cameraObject.addComponent<Camera>();
    GameObject& selectionObject = scene.createObject("Selection");
    selection = &selectionObject.addComponent<ObjectSelectAndMove>();
    selection->arCamera = camera;
    // A bit mask, not a layer number: 1 << 8 = 256 picks layer 8 alone.
    selection->ArArticleLayer = 1u << kArticles;
    selectionObject.addComponent<SelectionDriver>().selection = selection;

    sofa = &makeModel("sofa", glm::vec3(0.0f, 0.0f, 3.0f));
    frames(1);
  }

  // Builds a root with a collider only on its child, so a ray can hit just the part and the
  // selection must get from there to the root. With `equipped` false the four components are left
  // out, for a model that can be hit but not selected.
  GameObject& makeModel(const std::string& name, glm::vec3 at, bool equipped = true) {
    GameObject& model = scene.createObject(name);
    model.setLayer(kArticles);
    model.transform().setPosition(at);
    if (equipped) {
      model.addComponent<TwistRotate>().setEnabled(false);
      model.addComponent<PinchScale>().setEnabled(false);
      model.addComponent<DragTranslate>().setEnabled(false);
      model.addComponent<WhenObjectIsSelected>().setEnabled(false);
    }
    GameObject& part = scene.createObject(name + " cushion", &model);
    part.setLayer(kArticles);
    part.addComponent<BoxCollider>().size = glm::vec3(1.0f);
    return model;
  }

  void press(glm::vec2 at) {
    scene.input().touchDown(0, at);
    frames(1);
  }
  void lift() {
    scene.input().touchUp(0);
    frames(1);
  }
  // Pressed, held still for `heldFrames` more frames, lifted.
  void pressFor(glm::vec2 at, int heldFrames) {
    press(at);
    frames(heldFrames);
    lift();
  }
  void selectSofa() {
    press(kOnModel);
    // 31 frames with the press, just over the 30 that make 0.5 s; the lift is then too late to be
    // a quick tap.
    frames(30);
    lift();
    ASSERT_EQ(selection->selectedObj, sofa);
  }
  bool gesturesOn(const GameObject& model) const {
    return model.getComponent<TwistRotate>()->enabled() &&
           model.getComponent<PinchScale>()->enabled() &&
           model.getComponent<DragTranslate>()->enabled();
  }
  bool logged(const std::string& text) const {
    for (const auto& entry : log->entries()) {
      if (entry.text == text) return true;
    }
    return false;
  }

  int buttonClicks = 0;
  std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
  RecordedVibration* motor = nullptr;
  ObjectSelectAndMove* selection = nullptr;
  GameObject* sofa = nullptr;
};

TEST_F(SelectionTest, HoldingStillOnAModelForTheHoldTimeSelectsItsRoot) {
  press(kOnModel);
  EXPECT_TRUE(logged("mobile_tap2"));
  EXPECT_TRUE(logged("mobile_raycast_success: sofa cushion"));
  EXPECT_TRUE(logged("mobile_hit: sofa cushion"));
  EXPECT_EQ(selection->tempHit, &sofa->child(0));
  // The finger went down before the frame that saw it: 29 frames later it has been held 0.5 s.
  frames(28);
  // 29 frames are 0.483 s, one short of the hold time; the next makes 30 / 60 = 0.5 s.
  EXPECT_EQ(selection->selectedObj, nullptr);
  frames(1);
  EXPECT_EQ(selection->selectedObj, sofa);
  EXPECT_EQ(selection->tempHit, nullptr);
  EXPECT_TRUE(sofa->getComponent<WhenObjectIsSelected>()->enabled());
  EXPECT_TRUE(gesturesOn(*sofa));
  EXPECT_TRUE(logged("activating: sofa"));
  // One buzz: the controller made for it belongs to no object and cannot buzz again.
  frames(30);
  EXPECT_EQ(motor->vibrations(), 1);
  // Lifting a long hold is no quick tap.
  lift();
  EXPECT_EQ(selection->selectedObj, sofa);
}

TEST_F(SelectionTest, ATapShorterThanTheQuickTapTimeDeselectsWhereverItLands) {
  struct Case {
    glm::vec2 at;
    int heldFrames;  // between the press frame and the lift frame
    bool deselects;
  };
  // 17 frames after the press the lift comes 0.3 s after it: no longer a quick tap.
  for (const Case c : {Case{kOnModel, 0, true}, Case{kOnFloor, 0, true}, Case{kOnFloor, 16, true},
                       Case{kOnFloor, 17, false}, Case{kOnModel, 23, false}}) {
    SCOPED_TRACE(::testing::Message() << "at y " << c.at.y << ", held " << c.heldFrames);
    // Cases that keep the selection hand it on to the next one, so only a deselected sofa is
    // selected afresh.
    if (!selection->selectedObj) selectSofa();
    // Counted after the selection, which buzzes too.
    const int before = motor->vibrations();
    // The lift comes heldFrames + 1 frames after the touch: 16 gives 17 / 60 = 0.283 s, under 0.3
    // s, and 23 gives 0.4 s, past the quick tap but short of a new hold.
    pressFor(c.at, c.heldFrames);
    EXPECT_EQ(selection->selectedObj == nullptr, c.deselects);
    if (c.deselects) {
      EXPECT_TRUE(logged("mobile_tap3"));
      EXPECT_FALSE(gesturesOn(*sofa));
      EXPECT_FALSE(sofa->getComponent<WhenObjectIsSelected>()->enabled());
      EXPECT_FLOAT_EQ(sofa->transform().position().y, 0.0f);
      EXPECT_EQ(motor->vibrations(), before + 1);
    }
  }
}

TEST_F(SelectionTest, LiftingBeforeTheHoldTimeNeitherSelectsNorDeselects) {
  // 25 frames are 0.417 s: too long for a quick tap, too short for a hold.
  pressFor(kOnModel, 24);
  EXPECT_EQ(selection->selectedObj, nullptr);
  selectSofa();
  pressFor(kOnModel, 24);
  EXPECT_EQ(selection->selectedObj, sofa);
}

TEST_F(SelectionTest, AMovingFingerSelectsInItsFirstStillFrameAfterTheHoldTime) {
  press(kOnModel);
  for (int i = 1; i <= 40; ++i) {
    // One pixel a frame, so no frame is still while the time runs to 41 / 60 = 0.683 s. The finger
    // ends at x 580, over the button, which does not matter because the touch began beside it.
    scene.input().touchMove(0, kOnModel + glm::vec2(static_cast<float>(i), 0.0f));
    frames(1);
  }
  EXPECT_EQ(selection->selectedObj, nullptr);
  // No new position is sent, so this frame is the still one; the time spent moving has counted
  // towards the hold.
  frames(1);
  EXPECT_EQ(selection->selectedObj, sofa);
}

TEST_F(SelectionTest, APressOverAnotherModelWhileOneIsSelectedDoesNothing) {
  // Below the sofa: seen 1 m lower at the same distance.
  GameObject& chair = makeModel("chair", glm::vec3(0.0f, -1.0f, 3.0f));
  // Projects the chair's centre: half the screen is 960 px and spans tan 30° at a distance of 1,
  // so 1 m down at 3 m is 960 / 3 / 0.577 = 554 px below the centre, at about y 406.
  const glm::vec2 onChair{540.0f, 960.0f - 960.0f / 3.0f / std::tan(glm::radians(30.0f))};
  selectSofa();
  press(onChair);
  EXPECT_TRUE(logged("mobile_raycast_success: chair cushion"));
  EXPECT_FALSE(logged("mobile_hit: chair cushion"));
  frames(40);
  EXPECT_EQ(selection->selectedObj, sofa);
  EXPECT_FALSE(gesturesOn(chair));
  lift();
}

TEST_F(SelectionTest, AModelWithoutTheSelectionComponentsIsNotSelected) {
  // In front of the sofa, without the components the dispatcher adds.
  makeModel("lamp", glm::vec3(0.0f, 0.0f, 2.0f), false);
  // The lamp's front is at 1.5 m and the sofa's at 2.5 m, so the ray meets the lamp first, and the
  // press must not fall through to the sofa.
  pressFor(kOnModel, 40);
  EXPECT_TRUE(logged("mobile_hit: lamp cushion"));
  EXPECT_EQ(selection->selectedObj, nullptr);
  EXPECT_EQ(motor->vibrations(), 0);
}

TEST_F(SelectionTest, TheDragIsOnExactlyWhenTheNumberOfTouchesIsNotTwo) {
  selectSofa();
  scene.input().touchDown(0, kOnFloor);
  frames(1);
  int down = 1;
  for (const int fingers : {2, 3, 2, 1}) {
    SCOPED_TRACE(::testing::Message() << fingers << " fingers");
    // Fingers go down in id order and come up from the highest id, so finger 0 stays down
    // throughout.
    for (; down < fingers; ++down)
      scene.input().touchDown(down, kOnFloor + glm::vec2(100.0f * static_cast<float>(down), 0.0f));
    for (; down > fingers; --down)
      scene.input().touchUp(down - 1);
    frames(2);
    EXPECT_EQ(sofa->getComponent<DragTranslate>()->enabled(), fingers != 2);
    EXPECT_EQ(selection->selectedObj, sofa);
  }
}

TEST_F(SelectionTest, ATouchThatBeganOnAButtonNeitherSelectsNorDeselects) {
  pressFor(kOnButtonOverModel, 40);
  EXPECT_EQ(buttonClicks, 1);
  EXPECT_EQ(selection->selectedObj, nullptr);
  // Must come before selectSofa(), whose press logs this very line.
  EXPECT_FALSE(logged("mobile_tap2"));

  selectSofa();
  pressFor(kOnButtonOverModel, 0);
  EXPECT_EQ(selection->selectedObj, sofa);
  EXPECT_TRUE(gesturesOn(*sofa));
}

TEST_F(SelectionTest, OnTheEditorTheMouseHoldsToSelectAndClicksToDeselect) {
  scene.setPlatform(PlatformFlavour::Editor);
  const auto click = [&](glm::vec2 at, int heldFrames) {
    scene.input().setMousePosition(at);
    scene.input().setMouseButton(true);
    frames(1 + heldFrames);
    scene.input().setMouseButton(false);
    frames(1);
  };
  click(kOnModel, 30);
  EXPECT_TRUE(logged("editor2_tap2"));
  EXPECT_TRUE(logged("editor1_raycast_success: sofa cushion"));
  EXPECT_TRUE(logged("editor1_hit: sofa cushion"));
  EXPECT_EQ(selection->selectedObj, sofa);

  click(kOnFloor, 3);
  EXPECT_TRUE(logged("editor1_tap3"));
  EXPECT_EQ(selection->selectedObj, nullptr);

  click(kOnModel, 30);
  ASSERT_EQ(selection->selectedObj, sofa);
  // A click that began on the button is the button's.
  click(kOnButtonOverModel, 0);
  frames(2);
  EXPECT_EQ(selection->selectedObj, sofa);
}

TEST_F(SelectionTest, ReleasingTheSelectionSettlesTheModelWithoutABuzz) {
  selectSofa();
  // Lets the model rise, so that settling at height 0 has something to undo.
  frames(7);
  const int before = motor->vibrations();
  selection->releaseSelection();
  EXPECT_EQ(selection->selectedObj, nullptr);
  EXPECT_FALSE(gesturesOn(*sofa));
  EXPECT_FALSE(sofa->getComponent<WhenObjectIsSelected>()->enabled());
  EXPECT_FLOAT_EQ(sofa->transform().position().y, 0.0f);
  EXPECT_EQ(motor->vibrations(), before);
}

TEST_F(SelectionTest, ADeviceWithoutVibrationSelectsAndDeselectsWithoutABuzz) {
  auto silent = std::make_unique<RecordedVibration>(false);
  // `motor` points to the device set up by the fixture, so this test counts on its own one.
  RecordedVibration& device = *silent;
  scene.setVibration(std::move(silent));
  selectSofa();
  pressFor(kOnFloor, 0);
  EXPECT_EQ(selection->selectedObj, nullptr);
  EXPECT_EQ(device.vibrations(), 0);
}

}  // namespace
}  // namespace habitaro
