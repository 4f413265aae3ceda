#include <gmock/gmock.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "ar/model_dimensions.h"
#include "ar/selection_tools_script.h"
#include "content/my_ar_api.h"
#include "content/my_glb_api.h"
#include "platform/world/mesh_renderer.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

using ::testing::ElementsAre;

constexpr double kFrame = 1.0 / 60.0;

// An import that only remembers being released.
class DisposableImport : public ModelImport {
 public:
  bool disposed = false;
  Routine load(std::vector<std::uint8_t>) override { co_return; }
  bool loaded() const override { return true; }
  std::string error() const override { return {}; }
  Routine instantiateMainScene(GameObject&) override { co_return; }
  void dispose() override { disposed = true; }
};

// A box-shaped model: one renderer of a mesh whose bounds are `size` (metres), standing on its
// base, below a root object.
GameObject& boxModel(Scene& scene, GameObject* parent, glm::vec3 size) {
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
  void SetUp() override { launch(); }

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
  void SetUp() override { launch(GetParam().platform); }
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
  while (scene().time().time - start < 10.0) {
    // Half a frame early, so that rounding in the summed frame times cannot miss a frame.
    const double now = scene().time().time - start + kFrame / 2;
    if (c.downAt >= 0 && !putDown && now >= c.downAt) {
      editor ? input.setMouseButton(true) : input.touchDown(0, inTheRoom);
      putDown = true;
    }
    if (c.upAt >= 0 && !lifted && now >= c.upAt) {
      editor ? input.setMouseButton(false) : input.touchUp(0);
      lifted = true;
    }
    if (c.restartAt >= 0 && !restarted && now >= c.restartAt) {
      // Out of AR mode and back in again, as the menu's button does.
      ui().SwitchBackAndToAr(false);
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
    glb().gltfList.push_back(imports.back());
    glb().UrlsList.push_back("http://models.test/" + std::to_string(i) + ".glb");
  }

  tools().OnResetScene_click();

  EXPECT_EQ(holder().childCount(), 0u);
  std::vector<std::string> counts;
  for (const std::string& line : logTexts())
    if (line.rfind("childs:", 0) == 0) counts.push_back(line);
  EXPECT_THAT(counts, ElementsAre("childs:3", "childs:2", "childs:1"));
  EXPECT_TRUE(imports[0]->disposed);
  EXPECT_TRUE(imports[1]->disposed);
  EXPECT_FALSE(imports[2]->disposed);
  EXPECT_THAT(glb().UrlsList, ElementsAre("http://models.test/2.glb"));
  EXPECT_EQ(toast(), "Removing all the objects.");
}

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

TEST(ModelDimensions, AModelThatDrawsNothingHasNoSize) {
  Scene scene;
  GameObject& model = boxModel(scene, nullptr, glm::vec3(1.0f));
  model.child(0).setActive(false);
  EXPECT_FALSE(modelSizeMetres(model).has_value());
}

}  // namespace
}  // namespace habitaro
