/*
 * Drives page navigation in the launched app and compares three separate pieces of state: the page
 * tracked as active, the pages actually switched on in the holder, and the history that Back pops.
 * Most tests first open a page without tracking, which gives a known start with an empty history,
 * then navigate by direct calls, button taps or the back key. The bottom menu, the loading page
 * and the green toast are checked where they react to navigation. A last test feeds JSON to the
 * error message reader on a bare scene.
 */
#include "shell/ui_manager.h"

#include <gmock/gmock.h>

#include "shell/toast_message.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UIManagerTest : public testing::AppFixture {
 protected:
  void SetUp() override { launch(); }
  // The lookup throws when the path resolves to nothing, so a misspelt page name fails the test
  // instead of passing null on.
  GameObject* page(const std::string& name) { return &object(name); }
  bool menuShown() { return ui().UIButtomMenu->activeSelf(); }
  bool greenToastShows(const std::string& text) {
    auto* toast = ui().GreenToastMessageUI->getComponent<ToastMessage>();
    // Both conditions are needed: text left in a hidden label must not count as a shown toast.
    return toast->messageObj->activeInHierarchy() && toast->txt->text == text;
  }
};

TEST_F(UIManagerTest, StartsOnTheEntryPageWithNothingElseShown) {
  EXPECT_EQ(activePage(), "FirstPageUI");
  EXPECT_THAT(shownPages(), ElementsAre("FirstPageUI"));
  EXPECT_THAT(history(), IsEmpty());
  EXPECT_FALSE(menuShown());
  EXPECT_FALSE(ui().LoadingPageUI->activeSelf());
  EXPECT_FALSE(scene().screen().fullScreen);
}

TEST_F(UIManagerTest, OpeningTheShownPageOnlyWarns) {
  // Passing false keeps the page being left out of the history. Without it FirstPageUI would be
  // recorded here and every expected history below would be longer.
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  ui().SetActivePageTo(page("ArticlePageUI"));
  const bool menuBefore = menuShown();
  ui().SetActivePageTo(page("ArticlePageUI"));
  // A single entry shows that the repeated request recorded nothing; a second tracked change would
  // have added ArticlePageUI.
  EXPECT_THAT(history(), ElementsAre("MainArticlesPageUI"));
  EXPECT_EQ(menuShown(), menuBefore);
  EXPECT_EQ(logTexts().back(), "Already on this page: ArticlePageUI !");
}

TEST_F(UIManagerTest, TrackingRecordsEveryShownPageInChildOrder) {
  ui().SetActivePageTo(page("StoresPageUI"), false);
  // Searching opens on top of the current page, which stays switched on, and records that page
  // once.
  ui().SearchingOn();
  EXPECT_THAT(shownPages(), ElementsAre("StoresPageUI", "SearchingPageUI"));
  EXPECT_EQ(activePage(), "SearchingPageUI");
  ui().SetActivePageTo(page("ByRoomPageUI"));
  // The first StoresPageUI comes from SearchingOn. The other two entries are the pages that were
  // both shown when ByRoomPageUI opened, so one tracked change can add several entries.
  EXPECT_THAT(history(), ElementsAre("StoresPageUI", "StoresPageUI", "SearchingPageUI"));
  EXPECT_THAT(shownPages(), ElementsAre("ByRoomPageUI"));
}

TEST_F(UIManagerTest, SearchingOffReturnsToThePageBelow) {
  ui().SetActivePageTo(page("StoresPageUI"), false);
  ui().SearchingOn();
  ui().SearchingOff();
  EXPECT_EQ(activePage(), "StoresPageUI");
  EXPECT_THAT(shownPages(), ElementsAre("StoresPageUI"));
  // The entry that SearchingOn added is gone again, so a search that is opened and closed leaves
  // no trace in the history.
  EXPECT_THAT(history(), IsEmpty());
}

TEST_F(UIManagerTest, BackPopsOneEntryAndStopsAtAnEmptyHistory) {
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  ui().SetActivePageTo(page("ArticlePageUI"));
  ui().BackToPreviousPage();
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
  EXPECT_THAT(history(), IsEmpty());
  // With nothing left to pop, the call keeps the current page rather than hiding it or returning
  // to the entry page.
  ui().BackToPreviousPage();
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
  EXPECT_THAT(shownPages(), ElementsAre("MainArticlesPageUI"));
}

TEST_F(UIManagerTest, BackDropsTheEntryEvenWhenThatPageIsAlreadyShown) {
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  ui().SetActivePageTo(page("ProfilePageUI"));
  // Pushed by hand, because normal navigation does not record the page being opened. Back then
  // pops an entry equal to the active page: the page stays, but the entry is used up.
  ui().PagesTracker.emplace_back(page("ProfilePageUI"));
  ui().BackToPreviousPage();
  EXPECT_EQ(activePage(), "ProfilePageUI");
  EXPECT_THAT(history(), ElementsAre("MainArticlesPageUI"));
}

TEST_F(UIManagerTest, BackIsRefusedWhileLoadingUnlessForced) {
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  ui().SetActivePageTo(page("ArticlePageUI"));
  ui().LoadingOn();
  ui().BackToPreviousPage();
  EXPECT_EQ(activePage(), "ArticlePageUI");
  // The refused call must leave the entry in place, since the forced call below still needs it.
  EXPECT_THAT(history(), ElementsAre("MainArticlesPageUI"));
  EXPECT_TRUE(greenToastShows("It's so close, just a little more time (^_^)"));
  ui().BackToPreviousPage(true);
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
}

TEST_F(UIManagerTest, HeldBackKeyStepsBackOncePerFrameOnAndroid) {
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  ui().SetActivePageTo(page("StoresPageUI"));
  ui().SetActivePageTo(page("ProfilePageUI"));
  ui().SetActivePageTo(page("SettingsPageUI"));
  ASSERT_EQ(history().size(), 3u);
  scene().input().setKey(Key::Escape, true);
  // The key is read as held, not as newly pressed: two frames take two steps, from SettingsPageUI
  // to ProfilePageUI to StoresPageUI.
  frames(2);
  EXPECT_EQ(activePage(), "StoresPageUI");
  EXPECT_THAT(history(), ElementsAre("MainArticlesPageUI"));
  scene().input().setKey(Key::Escape, false);
  frames(3);
  EXPECT_EQ(activePage(), "StoresPageUI");
}

TEST_F(UIManagerTest, TheBottomMenuFollowsThePage) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"FirstPageUI", false},   {"RegisterPageUI", false},      {"LoginPageUI", false},
      {"ArticlePageUI", false}, {"ResetPasswordPageUI", false}, {"MainArticlesPageUI", true},
      {"StoresPageUI", true},   {"SearchingPageUI", true},      {"ProfilePageUI", true},
      {"YourStoresUI", true},   {"AddNewArticlePageUI", true},
  };
  // The pages are opened in one run without resetting, so the menu has to be switched both off and
  // on as the list goes from one group to the other.
  for (const auto& [name, shown] : cases) {
    ui().SetActivePageTo(page(name), false, true, false);
    EXPECT_EQ(menuShown(), shown) << name;
  }
}

TEST_F(UIManagerTest, APageOutsideTheHolderIsNeverShown) {
  // The loading page serves as an existing object that is not among the holder's children.
  GameObject* outside = ui().LoadingPageUI.get();
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  ui().SetActivePageTo(outside, false);
  // The holder's pages are all switched off even though none matches, while the active page and
  // the menu keep their earlier state. The tracked page and the shown pages therefore disagree
  // here.
  EXPECT_THAT(shownPages(), IsEmpty());
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
  EXPECT_FALSE(outside->activeSelf());
  EXPECT_TRUE(menuShown());
}

TEST_F(UIManagerTest, HomeButtonsLeaveAnEmptyHistory) {
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  ui().SetActivePageTo(page("StoresPageUI"));
  ui().SetActivePageTo(page("ByRoomPageUI"));
  tap("UIButtomMenu/GoMainArticlesHome");
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
  EXPECT_THAT(history(), IsEmpty());

  ui().SetActivePageTo(page("ProfilePageUI"));
  tap("UIButtomMenu/GoHome");
  EXPECT_EQ(activePage(), "StoresPageUI");
  // ProfilePageUI is not recorded on the way to the stores page; the one entry left makes Back
  // lead to MainArticlesPageUI.
  EXPECT_THAT(history(), ElementsAre("MainArticlesPageUI"));
}

TEST_F(UIManagerTest, ProfileCanBeLeftWithBack) {
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  tap("UIButtomMenu/GoProfile");
  EXPECT_EQ(activePage(), "ProfilePageUI");
  EXPECT_THAT(history(), ElementsAre("MainArticlesPageUI"));
  tap("UIButtomMenu/OnUIScene/Click_back");
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
}

TEST_F(UIManagerTest, FavouritesOnlyShowsAGreenToast) {
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  tap("Click_Favorites");
  EXPECT_TRUE(greenToastShows("Coming soon (^_^)"));
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
  EXPECT_THAT(history(), IsEmpty());
  // 185 frames are just over three seconds, which outlasts a toast with a two-second hold and its
  // two fades.
  frames(60 * 3 + 5);
  EXPECT_FALSE(greenToastShows("Coming soon (^_^)"));
}

TEST_F(UIManagerTest, NoTapReachesThePagesWhileLoading) {
  ui().SetActivePageTo(page("MainArticlesPageUI"), false);
  ui().LoadingOn();
  // The tap helper still asserts that tapObject returns true, so the page staying the same is what
  // shows that the button did not act.
  tap("UIButtomMenu/GoProfile");
  EXPECT_EQ(activePage(), "MainArticlesPageUI");
}

TEST_F(UIManagerTest, DelayFunctionCallsBackOnceAfterItsDuration) {
  int calls = 0;
  ui().DelayFunction(1.0f, [&] { ++calls; });
  // One second is 60 frames. The checks at 59 and 62 leave room for a frame of rounding, and the
  // long run after them catches a repeated call.
  frames(59);
  EXPECT_EQ(calls, 0);
  frames(3);
  EXPECT_EQ(calls, 1);
  frames(120);
  EXPECT_EQ(calls, 1);

  // A zero duration calls back before DelayFunction returns, so no frame is run before the check.
  ui().DelayFunction(0.0f, [&] { ++calls; });
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace habitaro

namespace habitaro {
namespace {

TEST(GetErrorMessages, ReadsUsernamePassword2AndNonFieldErrorsInThatOrder) {
  Scene scene;
  UIManager& shell = scene.createObject("UIManager").addComponent<UIManager>();
  // Output order is fixed whatever the order in the JSON, and members such as email are ignored.
  // Each lower-case "username" inside a message becomes "email", which is why the expected text
  // has it twice.
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"null", {}},
      {"{}", {}},
      {R"({"email":[{"message":"Enter a valid email address."}]})", {}},
      {R"({"nonFieldErrors":[{"message":"Please, enter valid credentials."}],
           "password2":[{"message":"Too short."},{"message":"Too common."}],
           "username":[{"message":"A user with that username already exists, username."}]})",
       {"A user with that email already exists, email.", "Too short.", "Too common.",
        "Please, enter valid credentials."}},
      // "Username" differs in case and stays; a malformed entry ends only its own member.
      {R"({"username":[{"message":"Username taken"},{"code":"x"},{"message":"never read"}],
           "password2":{"message":"not a list"},
           "nonFieldErrors":[{"message":"kept"},{"message":7}]})",
       {"Username taken", "kept"}},
  };
  for (const auto& [errors, messages] : cases) {
    EXPECT_EQ(shell.getErrorMessages(JsonValue::parse(errors)), messages) << errors;
  }
  // A default-constructed value, not parsed from any text, must also give an empty list.
  EXPECT_TRUE(shell.getErrorMessages(JsonValue()).empty());
}

}  // namespace
}  // namespace habitaro
