/*
 * Runs the launched app through its three modes, pages, camera view and viewer, and checks that
 * the mode, the active objects, the menu, the page and the history agree after each switch. The
 * helpers turn this state into short strings, so a table of cases can state a whole expected
 * situation in one row. `SwitchBackAndToAr` and `GoToVrScene` change the mode directly, while
 * other tests tap the buttons that lead there. The last tests cover the frame rate chosen at
 * launch and the readout of the measured rate.
 */
#include <gmock/gmock.h>

#include "content/model_hand_off.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/button_menu_script.h"
#include "shell/mode_participants.h"
#include "shell/toast_message.h"
#include "shell/ui_manager.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What the shell asked of the viewer, with whether the viewer root was active at each call.
class FakeViewer : public ViewerCameraSwitch {
 public:
  // Entries read like "on (root active)". The state of the root is part of the text because the
  // order matters: the shell has to switch the root on before it calls the viewer, and off only
  // after the viewer was told to stop.
  std::vector<std::string> calls;
  void ActivateVrScene() override { record("on"); }
  void DeActivateVrScene() override { record("off"); }

 private:
  void record(const std::string& call) {
    calls.push_back(call + (gameObject().activeSelf() ? " (root active)" : " (root inactive)"));
  }
};

// Stands in for the page's hint and only counts how often its animation is restarted.
class CountingHint : public ScanningHint {
 public:
  int restarts = 0;
  void resetScanningAnimation() override { ++restarts; }
};

class DisplayModesTest : public testing::AppFixture {
 protected:
  // Each test starts from a fresh launch with the default settings. A test that needs other
  // settings, or a second launch, resets `host_` first.
  void SetUp() override { launch(); }
  // With `track` the page being left goes into the history. No frame runs here, so a test that
  // depends on per-frame work has to call `frames` itself.
  void show(const std::string& page, bool track = true) {
    ui().SetActivePageTo(&object(page), track, true, false);
  }
  // The mode as the shell derives it.
  std::string mode() {
    // The pages' holder decides first; the viewer's tools page only tells the two other modes
    // apart.
    if (ui().UIPagesHolder->activeSelf()) return "ui";
    return ui().VrSceneToolsPageUI->activeSelf() ? "viewer" : "ar";
  }
  // What the camera view's objects show, as one line a case can compare; the AR camera draws
  // only while it is active in the hierarchy.
  std::string arObjects() {
    // Reads each object's own flag, whatever its parents are. The camera is asked through the
    // hierarchy instead, as its parents can switch it off.
    const auto on = [](const Ref<GameObject>& object) { return object->activeSelf() ? "1" : "0"; };
    const bool cameraDraws = host_->app().arCamera->gameObject().activeInHierarchy();
    return std::string("session ") + on(ui().ArSessionObject) + " content " +
           on(ui().ArSceneObjects) + " tools " + on(ui().SelectionToolsPageUI) + " camera " +
           (cameraDraws ? "1" : "0");
  }
  std::string menu() {
    auto& script = *ui().UIButtomMenu->getComponent<ButtonMenuScript>();
    // Asked first because the two groups keep their own flags while the menu as a whole is hidden.
    if (!ui().UIButtomMenu->activeSelf()) return "hidden";
    return script.OnArScene->activeSelf() && !script.OnUIScene->activeSelf()   ? "ar group"
           : script.OnUIScene->activeSelf() && !script.OnArScene->activeSelf() ? "ui group"
                                                                               : "both groups";
  }
  std::string greenToast() { return toastText(*ui().GreenToastMessageUI, "none"); }
  FakeViewer& wireFakeViewer() {
    GameObject& root = scene().createObject("FakeViewerRoot");
    // The root starts inactive, so an entry with an active root proves that the shell switched it
    // on.
    root.setActive(false);
    auto& viewer = root.addComponent<FakeViewer>();
    ui().VrScene = viewer;
    return viewer;
  }
};

TEST_F(DisplayModesTest, StartsInUiModeWithTheFrameRateSet) {
  EXPECT_EQ(mode(), "ui");
  EXPECT_EQ(arObjects(), "session 0 content 0 tools 0 camera 0");
  // One above the screen's rate of 60.
  EXPECT_EQ(scene().screen().targetFrameRate, 61);
  EXPECT_EQ(scene().screen().vSyncCount, 0);
  // The -1 is the chosen rate as it stood before the first choice was stored.
  EXPECT_THAT(logTexts(), ::testing::Contains("frameRate: 60  ## deviceframerate: -1"));
}

TEST_F(DisplayModesTest, SwitchBackAndToArTogglesOrForcesUiModeAndKeepsTheMenuInStep) {
  struct Step {
    const char* page;  // shown before the call
    bool forceUI;
    const char* mode;
    const char* objects;
    const char* menu;
  };
  // Each step starts from the state the one before it left; a null page means that no other page
  // is shown first. Without force the call toggles between the two modes, with force it ends in UI
  // mode from either, and repeating it changes nothing.
  const Step steps[] = {
      {"MainArticlesPageUI", false, "ar", "session 1 content 1 tools 1 camera 1", "ar group"},
      {nullptr, false, "ui", "session 0 content 0 tools 0 camera 0", "ui group"},
      {nullptr, true, "ui", "session 0 content 0 tools 0 camera 0", "ui group"},
      // The article page has no menu: AR mode shows it, UI mode hides it again.
      {"ArticlePageUI", false, "ar", "session 1 content 1 tools 1 camera 1", "ar group"},
      {nullptr, true, "ui", "session 0 content 0 tools 0 camera 0", "hidden"},
      {nullptr, true, "ui", "session 0 content 0 tools 0 camera 0", "hidden"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string(step.page ? step.page : "") + (step.forceUI ? " forced" : ""));
    if (step.page) show(step.page);
    // Taken before the call, since a change of mode must leave the active page as it was.
    const std::string page = activePage();
    ui().SwitchBackAndToAr(step.forceUI);
    EXPECT_EQ(mode(), step.mode);
    EXPECT_EQ(arObjects(), step.objects);
    EXPECT_EQ(menu(), step.menu);
    EXPECT_EQ(activePage(), page);
  }
  EXPECT_THAT(shownPages(), ElementsAre("ArticlePageUI"));
}

TEST_F(DisplayModesTest, EveryEntryIntoArModeRestartsTheScanningHint) {
  // The page's own hint makes way for one that counts.
  scene().destroyImmediate(*ui().SelectionToolsPageUI->getComponent<ScanningHint>());
  auto& hint = ui().SelectionToolsPageUI->addComponent<CountingHint>();
  show("MainArticlesPageUI");
  ui().SwitchBackAndToAr(false);
  EXPECT_EQ(hint.restarts, 1);
  // Back to UI mode, then forced into the mode it is already in: neither enters AR mode, so the
  // count stays at 1. The AR button then enters it again and makes it 2.
  ui().SwitchBackAndToAr(false);
  ui().SwitchBackAndToAr(true);
  EXPECT_EQ(hint.restarts, 1);
  ui().Click_Add_or_Ar();
  EXPECT_EQ(hint.restarts, 2);
}

TEST_F(DisplayModesTest, TheArButtonExplainsTheNewModeWithAGreenToast) {
  show("MainArticlesPageUI", false);
  tap("UIButtomMenu/Click_Add_or_Ar");
  EXPECT_EQ(mode(), "ar");
  const std::string hint =
      "To try an article in your room, click 'Add Article' and navigate to the desired article.";
  EXPECT_EQ(greenToast(), hint);
  // Shown for its 5 seconds between the fades.
  frames(60 * 5);
  EXPECT_EQ(greenToast(), hint);
  // One more second, which covers the fades, and a few frames to spare at 60 a second.
  frames(60 + 5);
  EXPECT_EQ(greenToast(), "none");

  tap("UIButtomMenu/Click_Add_or_Ar");
  EXPECT_EQ(mode(), "ui");
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
  EXPECT_EQ(greenToast(), "Choose an article to view it in 3D.");
  // The toast for the way back is a shorter one and is gone after about two seconds.
  frames(60 * 2 + 5);
  EXPECT_EQ(greenToast(), "none");
}

// Each menu handler has one button, so a path names the button shown in either mode; the row
// closes up around the buttons that a mode hides, and the room button says where it leads.
TEST_F(DisplayModesTest, TheMenuRowShowsOneButtonPerHandlerInEachMode) {
  struct Case {
    bool ar;
    std::vector<std::string> shown;
    std::string roomCaption;
  };
  const Case cases[] = {
      {false,
       {"GoMainArticlesHome", "GoHome", "Click_Add_or_Ar", "Click_Favorites", "GoProfile",
        "Click_back"},
       "Room"},
      {true, {"GoMainArticlesHome", "GoHome", "Click_Add_or_Ar", "GoProfile"}, "Add Article"},
  };
  show("MainArticlesPageUI", false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ar ? "ar" : "ui");
    // Forced into UI mode first, so each case starts from the same mode, and one toggle then leads
    // to AR.
    ui().SwitchBackAndToAr(true);
    if (c.ar) ui().SwitchBackAndToAr(false);
    ASSERT_EQ(mode(), c.ar ? "ar" : "ui");
    const Rect menuRect = ui().UIButtomMenu->getComponent<RectTransform>()->canvasRect();
    // The buttons shown split the menu's width evenly: in a menu 600 wide, six would get 100 each
    // and four would get 150.
    const float share = menuRect.width() / static_cast<float>(c.shown.size());
    for (std::size_t i = 0; i < c.shown.size(); ++i) {
      GameObject& button = object("UIButtomMenu/" + c.shown[i]);
      EXPECT_TRUE(button.activeInHierarchy()) << c.shown[i];
      const Rect rect = button.getComponent<RectTransform>()->canvasRect();
      EXPECT_NEAR(rect.min.x, menuRect.min.x + share * static_cast<float>(i), 0.5f) << c.shown[i];
      EXPECT_NEAR(rect.width(), share, 0.5f) << c.shown[i];
    }
    // The caption is read a frame later than the layout, once the menu's scripts have run in the
    // new mode.
    frames(1);
    EXPECT_EQ(object("UIButtomMenu/Click_Add_or_Ar").getComponentInChildren<Text>()->text,
              c.roomCaption);
  }
}

TEST_F(DisplayModesTest, HomeButtonsLeaveArModeAsTheirPagesNeed) {
  struct Case {
    const char* button;
    const char* mode;
    const char* page;
    std::vector<std::string> history;
  };
  // From the camera view entered on an article page reached from the feed. The stores were never
  // loaded, so Stores opens their page (still hidden) and loads them without leaving AR mode.
  const Case cases[] = {
      {"UIButtomMenu/GoMainArticlesHome", "ui", "MainArticlesPageUI", {}},
      {"UIButtomMenu/GoProfile", "ui", "ProfilePageUI", {"MainArticlesPageUI", "ArticlePageUI"}},
      {"UIButtomMenu/GoHome", "ar", "StoresPageUI", {"MainArticlesPageUI"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    // The previous case left its own mode, page and history behind, so the app is launched anew.
    host_.reset();
    SetUp();
    show("MainArticlesPageUI", false);
    show("ArticlePageUI");
    ui().SwitchBackAndToAr(false);
    tap(c.button);
    EXPECT_EQ(mode(), c.mode);
    EXPECT_EQ(activePage(), c.page);
    EXPECT_EQ(history(), c.history);
    EXPECT_EQ(menu(), std::string(c.mode) == "ar" ? "ar group" : "ui group");
  }
  EXPECT_TRUE(loading());
}

TEST_F(DisplayModesTest, TheViewerIsEnteredOverThePageAndLeftWithBackKeepingTheHistory) {
  FakeViewer& viewer = wireFakeViewer();
  show("MainArticlesPageUI", false);
  show("ArticlePageUI");
  ui().GoToVrScene();
  EXPECT_EQ(mode(), "viewer");
  EXPECT_EQ(arObjects(), "session 0 content 0 tools 0 camera 0");
  EXPECT_THAT(viewer.calls, ElementsAre("on (root active)"));

  // This first Back only closes the viewer: the article page returns and the history keeps its
  // entry. The Back after it goes to the feed and uses that entry up.
  tap("VrSceneToolsPageUI/Click_back");
  EXPECT_EQ(mode(), "ui");
  EXPECT_EQ(activePage(), "ArticlePageUI");
  EXPECT_THAT(shownPages(), ElementsAre("ArticlePageUI"));
  EXPECT_THAT(history(), ElementsAre("MainArticlesPageUI"));
  EXPECT_THAT(viewer.calls, ElementsAre("on (root active)", "off (root active)"));
  EXPECT_FALSE(viewer.gameObject().activeSelf());

  ui().BackToPreviousPage();
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
  EXPECT_THAT(history(), IsEmpty());
}

TEST_F(DisplayModesTest, WithoutAViewerTheToolsPageStillComesAndGoes) {
  // An empty reference, as if no viewer had been wired. The mode still changes and only a log line
  // tells that nothing is shown.
  ui().VrScene = Ref<ViewerCameraSwitch>();
  show("ArticlePageUI", false);
  ui().GoToVrScene();
  EXPECT_EQ(mode(), "viewer");
  EXPECT_EQ(logTexts().back(), "UIManager: VrScene is not wired; the viewer shows nothing");
  ui().BackToPreviousPage();
  EXPECT_EQ(mode(), "ui");
  EXPECT_EQ(activePage(), "ArticlePageUI");
}

TEST_F(DisplayModesTest, TheFrameRateIsFixedAtTheFirstCall) {
  // A later refresh rate is logged but does not change the rate chosen at start-up.
  scene().screen().refreshRate = 30;
  // Both values are spoiled by hand to show that the next switch of mode writes the rate chosen at
  // launch again, 61 and not 31.
  scene().screen().targetFrameRate = 5;
  scene().screen().vSyncCount = 1;
  ui().SwitchBackAndToAr(false);
  EXPECT_EQ(logTexts().back(), "frameRate: 30  ## deviceframerate: 61");
  EXPECT_EQ(scene().screen().targetFrameRate, 61);
  EXPECT_EQ(scene().screen().vSyncCount, 0);

  // The rate is chosen once per launch, so each refresh rate needs a launch of its own: 60 gives
  // 61, 90 gives 91 and 120 gives 121.
  for (const int hz : {60, 90, 120}) {
    host_.reset();
    AppLaunch settings = launchSettings();
    settings.screen.refreshRate = hz;
    launch(settings);
    EXPECT_EQ(scene().screen().targetFrameRate, hz + 1) << hz;
    EXPECT_EQ(ui().DeviceframeRate, hz + 1) << hz;
  }
}

TEST_F(DisplayModesTest, TheReadoutShowsAverageAndCurrentRateWhenBothReadFiveCharacters) {
  // The average starts at 0 with a count of 1. Each frame raises the count and moves the average
  // by the difference divided by the new count: 50 a second gives 0 + 50 / 2 = 25, then 58.82
  // gives 25 + 33.82 / 3 = 36.27.
  ui().fpsAvg = 0.0f;
  ui().fpsNum = 1;
  ui().fpsCounter->text = "old";
  struct Frame {
    double duration;
    float average;
    const char* text;
  };
  // 50 and 25 read "50" and "25", too short: the text stays; 2 a second reads "2".
  const Frame sequence[] = {
      {0.02, 25.0f, "old"},
      {0.017, 36.27451f, "36.27-58.82"},
      {0.5, 27.70588f, "36.27-58.82"},
      {0.013, 37.54932f, "37.54-76.92"},
  };
  for (const Frame& frame : sequence) {
    // The step of the clock sets the measured rate: 0.02 seconds reads as 50 a second, 0.5 as 2.
    host_->steppedClock()->setDelta(frame.duration);
    frames(1);
    EXPECT_FLOAT_EQ(ui().fpsAvg, frame.average) << frame.duration;
    EXPECT_EQ(ui().fpsCounter->text, frame.text) << frame.duration;
  }
  // Four frames on top of the starting count of 1; frames that leave the text alone are counted
  // too.
  EXPECT_EQ(ui().fpsNum, 5);

  // Without its widget the average still moves and the Back key still works.
  ui().fpsCounter = Ref<Text>();
  show("MainArticlesPageUI", false);
  show("StoresPageUI");
  // Held for exactly one frame, so the key acts once. That same frame takes the count from 5 to 6,
  // as `show` runs none.
  scene().input().setKey(Key::Escape, true);
  frames(1);
  scene().input().setKey(Key::Escape, false);
  EXPECT_EQ(ui().fpsNum, 6);
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
}

}  // namespace
}  // namespace habitaro
