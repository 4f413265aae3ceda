/*
 * Drives the selection tools page in the running app and checks what its buttons do to placed and
 * selected models, when the scanning hint goes away, and how a model's size is measured and shown.
 * SelectionToolsTest launches the app and leaves AR mode to the tests; SelectedModelTest enters it
 * and lets them set the selected model by hand. Placed models are children of the AR scene holder,
 * so many results are read from its child count, the log and the toast. Frames must run before a
 * check where the page updates itself or a destruction waits for the end of the frame.
 */
#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "ar/model_dimensions.h"
#include "ar/object_select_and_move.h"
#include "ar/selection_tools_script.h"
#include "content/my_ar_api.h"
#include "content/my_glb_api.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/world/mesh_renderer.h"
#include "scene/theme.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

using ::testing::ElementsAre;

constexpr double kFrame = 1.0 / 60.0;

// An import that only remembers being released.
class DisposableImport : public ModelImport {
 public:
  // The tests hold their own shared_ptr to the import, so this flag can still be read after the
  // list has let go of it.
  bool disposed = false;
  Routine load(std::vector<std::uint8_t>) override { co_return; }
  bool loaded() const override { return true; }
  std::string error() const override { return {}; }
  Routine instantiateMainScene(GameObject&) override { co_return; }
  void dispose() override { disposed = true; }
  void cancel() override {}
};

// A box-shaped model: one renderer of a mesh whose bounds are `size` (metres), standing on its
// base, below a root object.
GameObject& boxModel(Scene& scene, GameObject* parent, glm::vec3 size) {
  // Root and body are separate so that a test can scale the two independently, as the size cases
  // do through child(0). Only the bounds are filled in, no vertices: a 1.82 x 0.78 x 0.91 box
  // reaches from x -0.91 to 0.91, y 0 to 0.78 and z -0.455 to 0.455.
  GameObject& root = scene.createObject("Box", parent);
  GameObject& body = scene.createObject("Body", &root);
  auto mesh = std::make_shared<Mesh>();
  mesh->bounds = Bounds::fromMinMax(glm::vec3(-size.x / 2, 0, -size.z / 2),
                                    glm::vec3(size.x / 2, size.y, size.z / 2));
  body.addComponent<MeshRenderer>().mesh = mesh;
  return root;
}

class SelectionToolsTest : public testing::AppFixture {
 protected:
  // Calling the virtual platform() works here because SetUp() runs on the complete object; in this
  // class's constructor the overrides of derived fixtures would not be reached.
  void SetUp() override { launch(platform()); }
  virtual PlatformFlavour platform() const { return PlatformFlavour::Android; }

  SelectionToolsScript& tools() {
    return *ui().SelectionToolsPageUI->getComponent<SelectionToolsScript>();
  }
  GameObject& holder() { return *host_->app().myArApi->ArSceneHolder; }
  MyGlbApi& glb() { return *host_->app().myArApi->gameObject().getComponent<MyGlbApi>(); }
  bool hintShown() { return tools().scanninAnimation->activeInHierarchy(); }
  std::string toast() { return toastText(*ui().ToastMessageUI, "(none)"); }
  int logCount(const std::string& text) {
    int count = 0;
    for (const std::string& line : logTexts())
      count += line == text ? 1 : 0;
    return count;
  }
  void enterArMode() {
    // SwitchBackAndToAr() toggles, so being on the pages first is a precondition: called in AR
    // mode it would leave it.
    ASSERT_TRUE(ui().UIPagesHolder->activeSelf());
    ui().SwitchBackAndToAr(false);
  }
};

// When the hint hides after AR mode starts, for touches (or, on the editor, the mouse) put down
// and lifted at given times and a second start of AR mode. Times are seconds after the first start;
// negative means never.
struct HintCase {
  const char* name;
  PlatformFlavour platform;
  double downAt;
  double upAt;
  double restartAt;
  double hiddenAt;
};

class ScanningHintTimer : public SelectionToolsTest,
                          public ::testing::WithParamInterface<HintCase> {
 protected:
  PlatformFlavour platform() const override { return GetParam().platform; }
};

TEST_P(ScanningHintTimer, HidesAfterFiveSecondsOrAtAFingerHeldPastTheFirstSixTenths) {
  const HintCase& c = GetParam();
  enterArMode();
  EXPECT_TRUE(hintShown());
  const double start = scene().time().time;
  double hiddenAt = -1.0;
  bool putDown = false;
  bool lifted = false;
  bool restarted = false;
  Input& input = scene().input();
  const bool editor = c.platform == PlatformFlavour::Editor;
  const glm::vec2 inTheRoom(540.0f, 1100.0f);
  input.setMousePosition(inTheRoom);
  // Goes on to 10 s, past the latest expected end at 7.0 s, so that a leftover timer would still
  // have time to log a second stop line.
  while (scene().time().time - start < 10.0) {
    // Half a frame early, so that rounding in the summed frame times cannot miss a frame.
    const double now = scene().time().time - start + kFrame / 2;
    if (c.downAt >= 0 && !putDown && now >= c.downAt) {
      editor ? input.setMouseButton(true) : input.touchDown(0, inTheRoom);
      putDown = true;
    }
    // For the lift at 0.59 s, the pass that starts 0.5833 s after the start has now = 0.5917, so
    // the finger is up before the frame that reaches 0.6 s runs.
    if (c.upAt >= 0 && !lifted && now >= c.upAt) {
      editor ? input.setMouseButton(false) : input.touchUp(0);
      lifted = true;
    }
    if (c.restartAt >= 0 && !restarted && now >= c.restartAt) {
      // Out of AR mode and back in again, as the menu's button does.
      ui().SwitchBackAndToAr(false);
      // The call before this one leaves AR mode and this one enters it again. No frame runs in
      // between, so hiddenAt cannot record the moment outside AR mode.
      ui().SwitchBackAndToAr(false);
      restarted = true;
      EXPECT_TRUE(hintShown());
    }
    scene().runFrame();
    if (hiddenAt < 0 && !hintShown()) hiddenAt = scene().time().time - start;
  }
  EXPECT_NEAR(hiddenAt, c.hiddenAt, 2.5 * kFrame);
  // One timer: the first one, replaced, never hid anything.
  EXPECT_EQ(logCount("Start scan animation"), c.restartAt >= 0 ? 2 : 1);
  EXPECT_EQ(logCount("Stop scan animation"), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanningHintTimer,
    ::testing::Values(
        HintCase{"NoTouch", PlatformFlavour::Android, -1, -1, -1, 5.0},
        HintCase{"FingerAtThreeTenthsHeld", PlatformFlavour::Android, 0.3, -1, -1, 0.6},
        HintCase{"TapWithinSixTenths", PlatformFlavour::Android, 0.2, 0.4, -1, 5.0},
        HintCase{"FingerLiftedBeforeSixTenths", PlatformFlavour::Android, 0.3, 0.59, -1, 5.0},
        HintCase{"FingerDownLate", PlatformFlavour::Android, 3.0, 3.2, -1, 3.0},
        HintCase{"MouseHeldOnTheEditor", PlatformFlavour::Editor, 0.3, -1, -1, 0.6},
        HintCase{"SecondStartAtTwoSeconds", PlatformFlavour::Android, -1, -1, 2.0, 7.0}),
    [](const ::testing::TestParamInfo<HintCase>& info) { return std::string(info.param.name); });

TEST_F(SelectionToolsTest, HintIsHiddenOutsideArModeAndPlainPagesNeverShowIt) {
  EXPECT_FALSE(tools().scanninAnimation->activeSelf());
  // 400 frames are about 6.7 s, longer than the 5 s the hint would last.
  frames(400);
  EXPECT_EQ(logCount("Start scan animation"), 0);
}

TEST_F(SelectionToolsTest, ResetRemovesEveryPlacedModelAndReleasesAllButTheNewestImport) {
  enterArMode();
  for (int i = 0; i < 3; ++i)
    scene().createObject("placed " + std::to_string(i), &holder());
  std::vector<std::shared_ptr<DisposableImport>> imports;
  for (int i = 0; i < 3; ++i) {
    imports.push_back(std::make_shared<DisposableImport>());
    // gltfList and UrlsList are filled in step, because their entries belong together by index:
    // releasing imports 0 and 1 must also drop their URLs and leave only 2.glb.
    glb().gltfList.push_back(imports.back());
    glb().UrlsList.push_back("http://models.test/" + std::to_string(i) + ".glb");
  }

  // No frame runs between this call and the checks, so the models have to be out of the holder
  // when it returns. The remove button differs: its model stays until the end of the frame.
  tools().OnResetScene_click();

  EXPECT_EQ(holder().childCount(), 0u);
  std::vector<std::string> counts;
  // rfind with position 0 is a prefix test. The count is logged before each removal, which is why
  // the lines go 3, 2, 1 and no childs:0 follows.
  for (const std::string& line : logTexts())
    if (line.rfind("childs:", 0) == 0) counts.push_back(line);
  EXPECT_THAT(counts, ElementsAre("childs:3", "childs:2", "childs:1"));
  EXPECT_TRUE(imports[0]->disposed);
  EXPECT_TRUE(imports[1]->disposed);
  EXPECT_FALSE(imports[2]->disposed);
  EXPECT_THAT(glb().UrlsList, ElementsAre("http://models.test/2.glb"));
  EXPECT_EQ(toast(), "Removing all the objects.");
}

// The key takes effect after one model: "childs:3" is logged, "placed 0" goes, and the removal
// ends before "childs:2" is logged. The older import is released all the same, and the toast is
// that of a full reset.
TEST_F(SelectionToolsTest, HoldingAEndsTheResetAfterTheFirstModelButStillReleasesImports) {
  enterArMode();
  for (int i = 0; i < 3; ++i)
    scene().createObject("placed " + std::to_string(i), &holder());
  auto older = std::make_shared<DisposableImport>();
  glb().gltfList = {older, std::make_shared<DisposableImport>()};
  glb().UrlsList = {"http://models.test/a.glb", "http://models.test/b.glb"};
  scene().input().setKey(Key::A, true);
  frames(1);

  tools().OnResetScene_click();

  ASSERT_EQ(holder().childCount(), 2u);
  EXPECT_EQ(holder().child(0).name(), "placed 1");
  EXPECT_EQ(logCount("childs:3"), 1);
  EXPECT_EQ(logCount("childs:2"), 0);
  EXPECT_TRUE(older->disposed);
  EXPECT_EQ(toast(), "Removing all the objects.");
}

// With nothing in the holder no count is logged at all; of the two imports the newest stays, so
// the list shrinks from 2 to 1.
TEST_F(SelectionToolsTest, ResetWithNothingPlacedOnlyReleasesImportsAndSaysSo) {
  enterArMode();
  auto older = std::make_shared<DisposableImport>();
  glb().gltfList = {older, std::make_shared<DisposableImport>()};
  glb().UrlsList = {"http://models.test/a.glb", "http://models.test/b.glb"};

  tools().OnResetScene_click();

  EXPECT_TRUE(older->disposed);
  EXPECT_EQ(glb().gltfList.size(), 1u);
  EXPECT_EQ(logCount("childs:0"), 0);
  EXPECT_EQ(toast(), "Removing all the objects.");
}

TEST_F(SelectionToolsTest, TheResetButtonOfThePageRunsTheReset) {
  enterArMode();
  scene().createObject("placed", &holder());
  frames(1);
  tap("SelectionToolsPageUI/OnResetScene_click");
  EXPECT_EQ(holder().childCount(), 0u);
  EXPECT_EQ(toast(), "Removing all the objects.");
}

TEST_F(SelectionToolsTest, RemoveWithNothingSelectedDestroysNothingAndDoesNotClaimARemoval) {
  enterArMode();
  scene().createObject("placed", &holder());
  tools().OnRemoveObject_click();
  frames(1);
  EXPECT_EQ(holder().childCount(), 1u);
  EXPECT_EQ(toast(), "Nothing is selected: press and hold an object to select it.");
}

TEST_F(SelectionToolsTest, RemoveAndTheTurnAndScaleButtonsAreHiddenWithoutASelection) {
  enterArMode();
  frames(2);
  EXPECT_FALSE(object("SelectionToolsPageUI/RemoveButton").activeInHierarchy());
  EXPECT_FALSE(object("SelectionToolsPageUI/Click_RotateLeft").activeInHierarchy());
  EXPECT_FALSE(object("SelectionToolsPageUI/Click_ScaleUp").activeInHierarchy());
  EXPECT_TRUE(object("SelectionToolsPageUI/OnResetScene_click").activeInHierarchy());
}

// With a selection: the fixture selects models by hand, as the selection component would.
class SelectedModelTest : public SelectionToolsTest {
 protected:
  void SetUp() override {
    SelectionToolsTest::SetUp();
    enterArMode();
    // The scene's own selection component once the room's placement has one.
    if (!tools().osam) {
      tools().osam = scene().createObject("Selection").addComponent<ObjectSelectAndMove>();
    }
    frames(1);
  }
  ObjectSelectAndMove& selection() { return *tools().osam; }
  GameObject& place(const std::string& name, glm::vec3 size = glm::vec3(1.82f, 0.78f, 0.91f)) {
    GameObject& model = boxModel(scene(), &holder(), size);
    model.setName(name);
    return model;
  }
  // Writes the field directly and calls the tools only for a new model. Clearing with nullptr
  // makes no call, so the page has to notice it by itself; the tests run a frame before they look
  // at the buttons.
  void select(GameObject* model) {
    selection().selectedObj = model;
    if (model) tools().ObjectSelected();
  }
  // A finger (the mouse on the editor) down on the object's centre for a frame; lift() ends it
  // in the next.
  void press(const std::string& path) {
    const glm::vec2 point = object(path).getComponent<RectTransform>()->screenRect().center();
    if (scene().platform() == PlatformFlavour::Editor) {
      scene().input().setMousePosition(point);
      scene().input().setMouseButton(true);
    } else {
      scene().input().touchDown(0, point);
    }
    frames(1);
  }
  // Must follow a press(): it lifts the same finger 0, or the same mouse button, in a frame of its
  // own. A click therefore spans two frames, and a test can change the selection between them.
  void lift() {
    if (scene().platform() == PlatformFlavour::Editor) {
      scene().input().setMouseButton(false);
    } else {
      scene().input().touchUp(0);
    }
    frames(1);
  }
};

TEST_F(SelectedModelTest, RemoveDestroysTheSelectedModelAtTheEndOfTheFrame) {
  GameObject& kept = place("kept");
  GameObject& chosen = place("chosen");
  select(&chosen);
  frames(1);
  tap("SelectionToolsPageUI/RemoveButton");
  frames(1);
  ASSERT_EQ(holder().childCount(), 1u);
  EXPECT_EQ(&holder().child(0), &kept);
  EXPECT_FALSE(selection().selectedObj);
  EXPECT_EQ(toast(), "Object removed");
  // The remove button stays; the gone model counts as no selection.
  EXPECT_TRUE(object("SelectionToolsPageUI/RemoveButton").activeInHierarchy());
  EXPECT_FALSE(object("SelectionToolsPageUI/Click_RotateLeft").activeInHierarchy());
}

TEST_F(SelectedModelTest, RemoveWaitsForTheEndOfTheFrameBeforeTheModelGoes) {
  GameObject& chosen = place("chosen");
  select(&chosen);
  // A Ref does not keep the model alive: it turns false once the model is destroyed, so it shows
  // the moment of destruction apart from the holder's child count.
  Ref<GameObject> watched(&chosen);
  tools().OnRemoveObject_click();
  EXPECT_TRUE(watched);
  EXPECT_EQ(holder().childCount(), 1u);
  frames(1);
  EXPECT_FALSE(watched);
}

class RemoveAtPress : public SelectedModelTest,
                      public ::testing::WithParamInterface<PlatformFlavour> {
 protected:
  PlatformFlavour platform() const override { return GetParam(); }
};

// The selection has to be remembered at the press. By the time lift() produces the click,
// selectedObj is already null, and going by it then would remove nothing and leave the model in
// place.
TEST_P(RemoveAtPress, ActsOnTheSelectionAsItWasWhenTheFingerCameDown) {
  GameObject& chosen = place("chosen");
  select(&chosen);
  frames(1);
  press("SelectionToolsPageUI/RemoveButton");
  // The same touch read as a quick tap by the selection deselects before the button's click.
  selection().selectedObj = nullptr;
  lift();
  frames(1);
  EXPECT_EQ(holder().childCount(), 0u);
  EXPECT_EQ(toast(), "Object removed");
}

INSTANTIATE_TEST_SUITE_P(Platforms, RemoveAtPress,
                         ::testing::Values(PlatformFlavour::Android, PlatformFlavour::Editor),
                         [](const ::testing::TestParamInfo<PlatformFlavour>& info) {
                           return info.param == PlatformFlavour::Editor ? "Editor" : "Android";
                         });

// The remembered selection must end with its touch. If "first" were kept after the finger slid
// away, the later direct call, which has no press of its own, would remove "first" and leave
// "second".
TEST_F(SelectedModelTest, APressThatSlidOffTheButtonLeavesNoSelectionBehindForLaterClicks) {
  GameObject& first = place("first");
  GameObject& second = place("second");
  select(&first);
  frames(1);
  press("SelectionToolsPageUI/RemoveButton");
  scene().input().touchMove(0, glm::vec2(540.0f, 1300.0f));
  frames(1);
  lift();
  EXPECT_EQ(holder().childCount(), 2u);  // no click
  select(&second);
  frames(1);
  tools().OnRemoveObject_click();
  frames(1);
  ASSERT_EQ(holder().childCount(), 1u);
  EXPECT_EQ(holder().child(0).name(), "first");
}

// The turn and scale buttons, tapped on the page, from a model's scale before.
struct AdjustCase {
  const char* name;
  const char* button;
  float scaleBefore;
  float yawDegrees;  // the change of heading, counter-clockwise seen from above
  float scaleAfter;
};

class AdjustButtons : public SelectedModelTest, public ::testing::WithParamInterface<AdjustCase> {};

// Bigger multiplies by 1.1 and smaller divides by it, so 1.1 comes back to 1.0 and not to 0.99.
// 7.5 x 1.1 = 8.25 is cut to 8, and 0.31 / 1.1 = 0.28 is raised to 0.3. A model already beyond 8
// is not pulled back: 9.0 stays 9.0 when asked to grow, and 9.9 shrinks to 9.0 although that is
// still above the bound.
TEST_P(AdjustButtons, TurnByFifteenDegreesAndScaleByATenthWithinTheViewersBounds) {
  const AdjustCase& c = GetParam();
  GameObject& model = place("model");
  // A start heading other than 0 shows that the button adds to the present one: turning left gives
  // 40 + 15 = 55 degrees, not 15.
  const glm::quat before = glm::angleAxis(glm::radians(40.0f), glm::vec3(0, 1, 0));
  model.transform().setLocalRotation(before);
  model.transform().setLocalScale(glm::vec3(c.scaleBefore));
  select(&model);
  frames(1);
  tap(std::string("SelectionToolsPageUI/") + c.button);
  const glm::quat expected =
      glm::angleAxis(glm::radians(c.yawDegrees), glm::vec3(0, 1, 0)) * before;
  const glm::quat after = model.transform().rotation();
  // q and -q are the same rotation, hence the abs. The dot product is the cosine of half the angle
  // between the two, so 1e-5 allows about 0.5 degrees, while a turn the wrong way would be 30
  // degrees off and give 0.966.
  EXPECT_NEAR(std::abs(glm::dot(after, expected)), 1.0f, 1e-5f);
  EXPECT_NEAR(model.transform().localScale().x, c.scaleAfter, 1e-4f);
  EXPECT_NEAR(model.transform().localScale().y, c.scaleAfter, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdjustButtons,
    ::testing::Values(AdjustCase{"TurnLeft", "Click_RotateLeft", 1.0f, 15.0f, 1.0f},
                      AdjustCase{"TurnRight", "Click_RotateRight", 1.0f, -15.0f, 1.0f},
                      AdjustCase{"Bigger", "Click_ScaleUp", 1.0f, 0.0f, 1.1f},
                      AdjustCase{"Smaller", "Click_ScaleDown", 1.1f, 0.0f, 1.0f},
                      AdjustCase{"BiggerStopsAtEight", "Click_ScaleUp", 7.5f, 0.0f, 8.0f},
                      AdjustCase{"SmallerStopsAtThreeTenths", "Click_ScaleDown", 0.31f, 0.0f, 0.3f},
                      AdjustCase{"PinchedPastEightGrowsNoFurther", "Click_ScaleUp", 9.0f, 0.0f,
                                 9.0f},
                      AdjustCase{"PinchedPastEightShrinks", "Click_ScaleDown", 9.9f, 0.0f, 9.0f}),
    [](const ::testing::TestParamInfo<AdjustCase>& info) { return std::string(info.param.name); });

TEST_F(SelectedModelTest, TurnAndScaleButtonsShowWithTheSelectionAndLeaveOtherModelsAlone) {
  GameObject& other = place("other");
  GameObject& chosen = place("chosen");
  EXPECT_FALSE(object("SelectionToolsPageUI/Click_ScaleUp").activeInHierarchy());
  select(&chosen);
  frames(1);
  tap("SelectionToolsPageUI/Click_ScaleUp");
  EXPECT_NEAR(chosen.transform().localScale().x, 1.1f, 1e-5f);
  EXPECT_EQ(other.transform().localScale().x, 1.0f);
  select(nullptr);
  frames(1);
  EXPECT_FALSE(object("SelectionToolsPageUI/Click_ScaleUp").activeInHierarchy());
}

// The dimensions chip beside the selected model, for models at several places in the view:
// metres to the side of and in front of the AR camera.
// Top: above the model but held down inside the screen, below the frame-rate readout.
enum class ChipPlace { Right, Left, Above, Top, Hidden };
// `side` is positive to the right and `ahead` negative behind the camera. `place` says where the
// chip goes relative to the model, so a sofa at the right edge of the view expects Left.
struct ChipCase {
  const char* name;
  glm::vec3 size;
  float side;
  float ahead;
  ChipPlace place;
};

class DimensionsChip : public SelectedModelTest, public ::testing::WithParamInterface<ChipCase> {
 protected:
  // Dividing by w gives -1 to 1, which is moved to 0 to 1 and stretched over the viewport: 0
  // becomes 0.5, the viewport's centre. This holds only for points in front of the camera; the
  // hidden case, whose model is behind it, returns before it gets here.
  glm::vec2 onCanvas(glm::vec3 world) {
    const Camera& camera = *host_->app().arCamera;
    const Rect viewport = camera.viewport();
    const glm::vec4 clip = camera.projectionMatrix(static_cast<int>(viewport.width()),
                                                   static_cast<int>(viewport.height())) *
                           camera.viewMatrix() * glm::vec4(world, 1.0f);
    const glm::vec2 screen =
        viewport.min + (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * viewport.size();
    return host_->app().canvas->getComponent<Canvas>()->screenToCanvas(screen);
  }
};

TEST_P(DimensionsChip, ShowsTheSizeBesideTheModelInsideTheScreenAboveTheTools) {
  const ChipCase& c = GetParam();
  const Transform& camera = host_->app().arCamera->gameObject().transform();
  glm::vec3 forward = camera.forward();
  forward.y = 0.0f;
  forward = glm::normalize(forward);
  // The screen's right, as the camera's view sees it.
  const glm::vec3 right = glm::normalize(glm::cross(forward, glm::vec3(0, 1, 0)));
  GameObject& model = place("sofa", c.size);
  const glm::vec3 base = camera.position() + forward * c.ahead + right * c.side;
  model.transform().setPosition(glm::vec3(base.x, 0.0f, base.z));
  select(&model);
  frames(2);

  GameObject& chip = object("SelectionToolsPageUI/ModelDimensions");
  ASSERT_EQ(chip.activeInHierarchy(), c.place != ChipPlace::Hidden);
  if (c.place == ChipPlace::Hidden) return;
  EXPECT_EQ(chip.getComponentInChildren<Text>()->text, dimensionsText(c.size));
  const Rect rect = chip.getComponent<RectTransform>()->canvasRect();
  const glm::vec2 area = host_->app().canvas->getComponent<Canvas>()->size();
  EXPECT_GE(rect.min.x, 0.0f);
  EXPECT_LE(rect.max.x, area.x);
  EXPECT_LE(rect.max.y, area.y);
  const Rect readout =
      object("SelectionToolsPageUI/fpsCounter").getComponent<RectTransform>()->canvasRect();
  EXPECT_FALSE(rect.overlaps(readout));
  const Rect tools =
      object("SelectionToolsPageUI/OnResetScene_click").getComponent<RectTransform>()->canvasRect();
  // Canvas y grows upwards, so the chip's lower edge must lie above the button's upper edge.
  EXPECT_GT(rect.min.y, tools.max.y);
  const glm::vec3 middle = model.transform().position() + glm::vec3(0, c.size.y / 2, 0);
  const glm::vec2 modelMiddle = onCanvas(middle);
  const glm::vec2 modelTop = onCanvas(middle + glm::vec3(0, c.size.y / 2, 0));
  switch (c.place) {
    case ChipPlace::Right:
      EXPECT_GT(rect.min.x, modelMiddle.x);
      break;
    case ChipPlace::Left:
      EXPECT_LT(rect.max.x, modelMiddle.x);
      break;
    case ChipPlace::Above:
      EXPECT_GT(rect.min.y, modelTop.y);
      break;
    case ChipPlace::Top:
      // Two limits pin the chip that is held down: its lower edge is below the model's top, where
      // Above would have it higher, and its upper edge is less than two gaps under the readout.
      EXPECT_LT(rect.min.y, modelTop.y);
      EXPECT_GT(rect.max.y, readout.min.y - 2 * theme::kGap);
      break;
    case ChipPlace::Hidden:
      break;
  }

  select(nullptr);
  frames(1);
  EXPECT_FALSE(chip.activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DimensionsChip,
    ::testing::Values(
        ChipCase{"SmallModelLeftOfTheMiddle", {0.4f, 0.45f, 0.4f}, -0.4f, 2.5f, ChipPlace::Right},
        ChipCase{"SofaFillingTheWidth", {1.82f, 0.78f, 0.91f}, 0.0f, 2.5f, ChipPlace::Above},
        ChipCase{"WardrobeReachingTheTop", {1.0f, 2.2f, 0.6f}, 0.4f, 2.5f, ChipPlace::Top},
        ChipCase{"SofaAtTheRightEdge", {1.82f, 0.78f, 0.91f}, 1.1f, 2.5f, ChipPlace::Left},
        ChipCase{"SofaAtTheLeftEdge", {1.82f, 0.78f, 0.91f}, -1.1f, 2.5f, ChipPlace::Right},
        ChipCase{"BehindTheCamera", {1.82f, 0.78f, 0.91f}, 0.0f, -3.0f, ChipPlace::Hidden}),
    [](const ::testing::TestParamInfo<ChipCase>& info) { return std::string(info.param.name); });

// Model sizes: the box's own size, turned, scaled at the root and inside the model, read as
// width x depth x height.
struct SizeCase {
  const char* name;
  glm::vec3 meshSize;
  float yawDegrees;
  glm::vec3 rootScale;
  glm::vec3 bodyScale;
  const char* text;
};

class ModelDimensionsText : public ::testing::TestWithParam<SizeCase> {};

// The size is taken along the model's own axes. At 30 degrees a box aligned with the world would
// be 1.82 cos 30° + 0.91 sin 30° = 2.03 m wide, and at 90 degrees width and depth would swap; both
// cases still expect 182 x 91 x 78 cm. Scales multiply through: a root scale of 2 gives 364 x 182
// x 156, and a mesh 182 units wide under a body scale of 0.01 is 182 cm again.
TEST_P(ModelDimensionsText, IsTheModelsOwnSizeAtItsScale) {
  const SizeCase& c = GetParam();
  Scene scene;
  GameObject& parent = scene.createObject("Holder");
  parent.transform().setLocalScale(glm::vec3(1.0f));
  GameObject& model = boxModel(scene, &parent, c.meshSize);
  model.transform().setLocalRotation(
      glm::angleAxis(glm::radians(c.yawDegrees), glm::vec3(0.0f, 1.0f, 0.0f)));
  model.transform().setLocalScale(c.rootScale);
  model.child(0).transform().setLocalScale(c.bodyScale);
  const auto size = modelSizeMetres(model);
  ASSERT_TRUE(size.has_value());
  // The text puts y, the height, last: a size of (0.4049, 0.4051, 0.0004) m is 40.49, 0.04 and
  // 40.51 cm in text order, rounded to "40 x 0 x 41 cm".
  EXPECT_EQ(dimensionsText(*size), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelDimensionsText,
    ::testing::Values(
        SizeCase{
            "Unturned", {1.82f, 0.78f, 0.91f}, 0, glm::vec3(1), glm::vec3(1), "182 x 91 x 78 cm"},
        SizeCase{"TurnedThirtyDegrees",
                 {1.82f, 0.78f, 0.91f},
                 30,
                 glm::vec3(1),
                 glm::vec3(1),
                 "182 x 91 x 78 cm"},
        SizeCase{"TurnedAQuarter",
                 {1.82f, 0.78f, 0.91f},
                 90,
                 glm::vec3(1),
                 glm::vec3(1),
                 "182 x 91 x 78 cm"},
        SizeCase{"RootScaledByPinching",
                 {1.82f, 0.78f, 0.91f},
                 45,
                 glm::vec3(2.0f),
                 glm::vec3(1),
                 "364 x 182 x 156 cm"},
        SizeCase{"ModelInCentimetresInside",
                 {182, 78, 91},
                 0,
                 glm::vec3(1),
                 glm::vec3(0.01f),
                 "182 x 91 x 78 cm"},
        SizeCase{"RoundsToWholeCentimetres",
                 {0.4049f, 0.4051f, 0.0004f},
                 0,
                 glm::vec3(1),
                 glm::vec3(1),
                 "40 x 0 x 41 cm"}),
    [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// The renderer still exists but its object is inactive. The answer is then an empty optional
// rather than a size of zero, so a caller has to check it before reading the value.
TEST(ModelDimensions, AModelThatDrawsNothingHasNoSize) {
  Scene scene;
  GameObject& model = boxModel(scene, nullptr, glm::vec3(1.0f));
  model.child(0).setActive(false);
  EXPECT_FALSE(modelSizeMetres(model).has_value());
}

}  // namespace
}  // namespace habitaro
