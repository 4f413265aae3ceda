/*
 * Drives the whole app through simulated touches and frames to check how a handed-over model gets
 * placed on a detected plane and selected. The fixture launches a room with one floor, hands an
 * inactive template to the AR side and advances frames; the tests then read the holder's children,
 * the selection, the toasts, the plane visibility and the vibration count. Order matters: the room
 * must be launched before a template is made, and the wait after a hand-over must run out before a
 * touch can place anything. Placing also selects the copy, so tests that place twice have to deal
 * with the first selection.
 */
#include "ar/ar_tap_to_place.h"

#include <string>

#include <gtest/gtest.h>

#include "ar/object_select_and_move.h"
#include "ar/when_object_is_selected.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/device/vibration.h"
#include "platform/gestures/drag_translate.h"
#include "platform/ui/rect_transform.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh_renderer.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

// The middle of the screen meets the floor 2 m ahead of the camera (1.4 m up, 35 degrees down);
// the top of the screen looks past the floor's far edge.
constexpr glm::vec2 kOnFloor{540.0f, 960.0f};
constexpr glm::vec3 kFloorPoint{0.0f, 0.0f, 2.0f};
constexpr glm::vec2 kOffThePlanes{540.0f, 1900.0f};
constexpr const char* kNoPlane = "No plane found, kindly choose a spot on a flat surface.";

// The app in AR mode in a room with a floor found at once, and a chair template as the model
// loader makes them (inactive, with a box collider), ready to be handed over.
class TapToPlaceTest : public testing::AppFixture {
 protected:
  // A raised `floorY` moves the hit point nearer: at 0.5 the ray falls only 0.9 m and lands about
  // 1.29 m ahead, still inside the floor's outline.
  void launchInRoom(PlatformFlavour platform = PlatformFlavour::Android, float floorY = 0.0f) {
    AppLaunch settings = launchSettings();
    settings.platform = platform;
    SimulatedRoom room;
    room.planes.push_back({"floor", floorY, {{-2, 0.3f}, {2, 0.3f}, {2, 4}, {-2, 4}}, 0.0});
    settings.devices.arRoom = room;
    launch(settings);
    ui().SwitchBackAndToAr(false);
    frames(2);
  }

  // The box spans 0 to 0.8 in height, so the model's foot is at its own origin. The leg sits two
  // levels down so that a test can tell whether a change reaches every depth.
  GameObject& makeTemplate(const std::string& name) {
    GameObject& chair = scene().createObject(name);
    chair.setActive(false);
    GameObject& seat = scene().createObject("seat", &chair);
    scene().createObject("leg", &seat);
    auto& box = chair.addComponent<BoxCollider>();
    box.center = glm::vec3(0.0f, 0.4f, 0.0f);
    box.size = glm::vec3(0.5f, 0.8f, 0.5f);
    return chair;
  }
  // A failed ASSERT leaves only this helper; the calling test carries on.
  void handOver(GameObject& model) {
    ASSERT_TRUE(host_->app().myArApi->PrepareNewObjectToThrowItToArScene(model).ok());
  }

  ArTapToPlace& placement() {
    return *host_->app().myArApi->artp->gameObject().getComponent<ArTapToPlace>();
  }
  ObjectSelectAndMove& selection() { return *host_->app().selection; }
  GameObject& holder() { return *host_->app().myArApi->ArSceneHolder; }
  bool planesShown() { return host_->app().arPlaneManager->trackablesShown(); }
  // The cast to a reference throws if the scene's vibration is not the recording one, so a wrong
  // setup cannot pass as zero buzzes.
  int vibrations() { return dynamic_cast<RecordedVibration&>(scene().vibration()).vibrations(); }

  // A chair handed over and placed on the floor: the placed copy, selected.
  GameObject& placeChair() {
    // Thirty frames outlast the wait, and the long hold keeps the lift from counting as a quick
    // tap, which would deselect the copy. The check is an EXPECT because ASSERT needs a function
    // returning void.
    handOver(makeTemplate("Chair"));
    frames(30);
    touch(kOnFloor, 30);
    EXPECT_EQ(holder().childCount(), 1u);
    return holder().child(0);
  }
  // The finger is down for one frame more than `heldFrames`, so 0 still gives a one-frame tap. The
  // last frame lets the app see the lift.
  void touch(glm::vec2 at, int heldFrames) {
    scene().input().touchDown(0, at);
    frames(1 + heldFrames);
    scene().input().touchUp(0);
    frames(1);
  }
};

TEST_F(TapToPlaceTest, ATapWithinTheFirstThreeTenthsOfASecondPlacesNothing) {
  launchInRoom();
  handOver(makeTemplate("Chair"));
  frames(1);  // the wait begins
  // Held for 17 frames, about 0.28 s at 60 frames a second, so the finger is up again before the
  // wait ends.
  touch(kOnFloor, 16);
  EXPECT_EQ(holder().childCount(), 0u);
  EXPECT_TRUE(placement().gameObjectToInstantiate);
  EXPECT_TRUE(planesShown());
  // A finger that stays down places the model as soon as the wait is over.
  scene().input().touchDown(0, kOnFloor);
  frames(2);
  EXPECT_EQ(holder().childCount(), 1u);
}

TEST_F(TapToPlaceTest, TheCopyStandsAtTheTouchedPointOnTheArticlesLayerBelowTheHolderSelected) {
  launchInRoom();
  GameObject& chair = makeTemplate("Chair");
  handOver(chair);
  EXPECT_EQ(toastText(*ui().GreenToastMessageUI),
            "Choose a location on a flat surface to place the new object.");
  frames(30);
  scene().input().touchDown(0, kOnFloor);
  frames(1);

  ASSERT_EQ(holder().childCount(), 1u);
  GameObject& copy = holder().child(0);
  EXPECT_NE(&copy, &chair);
  EXPECT_TRUE(copy.activeInHierarchy());
  EXPECT_NEAR(glm::distance(copy.transform().position(), kFloorPoint), 0.0f, 0.01f);
  const int articles = scene().layers().layerOf("ArArticlesLayer");
  // The layer is checked on the copy, its seat and its leg, since setting it on the top object
  // alone would leave the parts behind.
  EXPECT_EQ(copy.layer(), articles);
  EXPECT_EQ(copy.child(0).layer(), articles);
  EXPECT_EQ(copy.child(0).child(0).layer(), articles);
  EXPECT_FALSE(placement().gameObjectToInstantiate);
  EXPECT_EQ(placement().spawnedObject, &copy);
  EXPECT_FALSE(chair.activeSelf());

  // Selected at once: bobbing, its gestures on, the buzz, the hint and the remove button.
  EXPECT_EQ(selection().selectedObj, &copy);
  EXPECT_TRUE(copy.getComponent<WhenObjectIsSelected>()->enabled());
  EXPECT_TRUE(copy.getComponent<DragTranslate>()->enabled());
  EXPECT_EQ(vibrations(), 1);
  EXPECT_EQ(toastText(*ui().GreenToastMessageUI),
            "Use one finger to drag and two fingers to rotate or scale the selected item.");
  EXPECT_TRUE(object("SelectionToolsPageUI/RemoveButton").activeInHierarchy());

  frames(1);
  EXPECT_FALSE(planesShown());
  // Lifting the placing finger is no quick tap.
  scene().input().touchUp(0);
  // The finger was down for just two frames, so by duration alone this lift could pass for a
  // deselecting tap.
  frames(1);
  EXPECT_EQ(selection().selectedObj, &copy);
}

TEST_F(TapToPlaceTest, ThePlacedModelsShadowStaysOnItsPlaneWhileItBobs) {
  // A floor away from height 0 tells the plane's height apart from a default of zero.
  launchInRoom(PlatformFlavour::Android, 0.5f);
  GameObject& copy = placeChair();
  const auto* shadowFloor = copy.getComponent<ContactShadowFloor>();
  ASSERT_NE(shadowFloor, nullptr);
  EXPECT_TRUE(shadowFloor->enabled());
  EXPECT_NEAR(shadowFloor->y, 0.5f, 1e-4f);
  frames(20);
  // The 2 mm threshold is twenty times the tolerance on the shadow's height, so the rise is a real
  // movement and not rounding.
  EXPECT_GT(copy.transform().position().y, 0.502f) << "selected, it bobs up";
  EXPECT_NEAR(shadowFloor->y, 0.5f, 1e-4f);
}

TEST_F(TapToPlaceTest, ATouchOffThePlanesSaysSoEveryFrameAndTheTemplateKeepsWaiting) {
  launchInRoom();
  handOver(makeTemplate("Chair"));
  frames(30);
  scene().input().touchDown(0, kOffThePlanes);
  frames(1);
  EXPECT_EQ(toastText(*ui().ToastMessageUI), kNoPlane);
  frames(5);
  EXPECT_EQ(toastText(*ui().ToastMessageUI), kNoPlane);
  scene().input().touchUp(0);
  frames(1);
  EXPECT_EQ(holder().childCount(), 0u);
  EXPECT_TRUE(placement().gameObjectToInstantiate);
  EXPECT_TRUE(planesShown());
}

TEST_F(TapToPlaceTest, WhileAModelIsSelectedNothingIsPlacedUntilItIsDeselected) {
  launchInRoom();
  GameObject& first = placeChair();

  handOver(makeTemplate("Table"));
  // Handing over a template drops the selection, so the first model is selected again to have both
  // a waiting template and a selected model.
  selection().SelecteObj(first);
  frames(30);
  const glm::vec2 elsewhere(300.0f, 700.0f);
  // The wait is already over here, so the selection is what holds the placement back. Down for 21
  // frames, 0.35 s, the touch is also too long to deselect.
  touch(elsewhere, 20);
  EXPECT_EQ(holder().childCount(), 1u);
  EXPECT_FALSE(planesShown());
  EXPECT_EQ(selection().selectedObj, &first) << "a lift after 0.35 s is no quick tap";
  // The quick tap deselects and places nothing itself; the next touch places.
  touch(elsewhere, 0);
  EXPECT_EQ(selection().selectedObj, nullptr);
  EXPECT_EQ(holder().childCount(), 1u);
  touch(elsewhere, 20);
  ASSERT_EQ(holder().childCount(), 2u);
  EXPECT_EQ(holder().child(1).name(), "Table");
}

TEST_F(TapToPlaceTest, ANewTemplateLetsTheSelectedModelGo) {
  launchInRoom();
  GameObject& first = placeChair();
  frames(10);  // bobbing above the floor
  // Placing has already buzzed, so the count is compared with this value rather than with zero.
  const int buzzes = vibrations();

  handOver(makeTemplate("Table"));
  EXPECT_EQ(selection().selectedObj, nullptr);
  EXPECT_FALSE(first.getComponent<WhenObjectIsSelected>()->enabled());
  EXPECT_FALSE(first.getComponent<DragTranslate>()->enabled());
  // The model had ten frames to rise, so a height of 0 shows that letting go puts it back on the
  // floor.
  EXPECT_NEAR(first.transform().position().y, 0.0f, 1e-5f);
  EXPECT_FALSE(object("SelectionToolsPageUI/RemoveButton").activeInHierarchy());
  EXPECT_EQ(vibrations(), buzzes);
}

TEST_F(TapToPlaceTest, ATouchThatBeganOnAWidgetPlacesNothing) {
  launchInRoom();
  handOver(makeTemplate("Chair"));
  frames(30);
  // The button's rectangle is read straight after this, so the layout has to be up to date first.
  scene().runLayout();
  const glm::vec2 onReset = object("SelectionToolsPageUI/OnResetScene_click")
                                .getComponent<RectTransform>()
                                ->screenRect()
                                .center();
  scene().input().touchDown(0, onReset);
  frames(10);
  // Slid off the button onto the floor, it is still the button's.
  scene().input().touchMove(0, kOnFloor);
  frames(10);
  scene().input().touchUp(0);
  frames(1);
  EXPECT_EQ(holder().childCount(), 0u);
  EXPECT_TRUE(placement().gameObjectToInstantiate);
}

TEST_F(TapToPlaceTest, OnTheEditorAClickPlacesWhereTheMousePoints) {
  launchInRoom(PlatformFlavour::Editor);
  handOver(makeTemplate("Chair"));
  frames(30);
  scene().input().setMousePosition(kOnFloor);
  scene().input().setMouseButton(true);
  // One frame of holding is enough, because the 30 frames before it used up the wait.
  frames(1);
  scene().input().setMouseButton(false);
  frames(1);
  ASSERT_EQ(holder().childCount(), 1u);
  const glm::vec3 at = holder().child(0).transform().position();
  // Only x and z are compared: the copy is selected and bobs, so its height may have left the
  // floor by now.
  EXPECT_NEAR(at.x, kFloorPoint.x, 0.01f);
  EXPECT_NEAR(at.z, kFloorPoint.z, 0.01f);
  EXPECT_EQ(selection().selectedObj, &holder().child(0));
}

}  // namespace
}  // namespace habitaro
