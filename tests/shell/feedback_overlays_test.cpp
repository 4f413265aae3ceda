/*
 * Runs the launched app on its stepped clock and checks the toast and loading overlays by reading
 * label colour, text and active state after a known number of frames. A toast's life is a
 * half-second fade in, a hold for the requested duration and a half-second fade out, and the
 * expected frame counts follow from that. Toasts are started through the UI manager or directly on
 * the component; both act on the same label, so one call can disturb what another began.
 */
#include <gmock/gmock.h>

#include <cmath>

#include "shell/loading_logo_rotator.h"
#include "shell/loading_page_script.h"
#include "shell/toast_message.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

// Must equal the fixture's frame step, or the expected alphas no longer match the clock.
constexpr float kFrame = 1.0f / 60.0f;

class FeedbackTest : public testing::AppFixture {
 protected:
  void SetUp() override { launch(); }
  ToastMessage& toast() { return *ui().ToastMessageUI->getComponent<ToastMessage>(); }
  ToastMessage& greenToast() { return *ui().GreenToastMessageUI->getComponent<ToastMessage>(); }
  static bool visible(ToastMessage& t) { return t.messageObj->activeInHierarchy(); }
  static float alpha(ToastMessage& t) { return t.txt->color.a; }
  // The cap ends the loop for a toast that never hides; the 1000 it then returns fails the
  // callers' range checks.
  int framesUntilHidden(ToastMessage& t) {
    int count = 0;
    while (visible(t) && count < 1000) {
      frames(1);
      ++count;
    }
    return count;
  }
};

TEST_F(FeedbackTest, ToastFadesInHoldsAndFadesOut) {
  const Color before = toast().txt->color;
  ui().ToastMessage("No connection", 2.0f);
  EXPECT_TRUE(visible(toast()));
  EXPECT_EQ(toast().txt->text, "No connection");
  // The call itself takes the first fade step, so alpha is already 1/30 before any further frame
  // runs.
  EXPECT_NEAR(alpha(toast()), kFrame / 0.5f, 1e-4);
  EXPECT_EQ(toast().txt->color.r, 0.0f);

  frames(15);  // a quarter second into the fade in
  EXPECT_NEAR(alpha(toast()), 16 * kFrame / 0.5f, 1e-3);
  frames(30);
  EXPECT_EQ(alpha(toast()), 1.0f);
  frames(90);  // holding until about frame 150
  EXPECT_TRUE(visible(toast()));
  EXPECT_EQ(alpha(toast()), 1.0f);
  // 135 frames have run so far. The fade out spans roughly frames 150 to 180, so 165 lands in its
  // middle and 185 is past its end.
  frames(30);  // fading out
  EXPECT_LT(alpha(toast()), 1.0f);
  EXPECT_GT(alpha(toast()), 0.0f);
  frames(20);
  EXPECT_FALSE(visible(toast()));
  EXPECT_EQ(toast().txt->color, before);
}

TEST_F(FeedbackTest, ToastIsVisibleForItsDurationPlusOneSecond) {
  ui().ToastMessage("Saved", 2.0f);
  const int shownFrames = framesUntilHidden(toast());
  EXPECT_NEAR(shownFrames, 180, 3);
}

TEST_F(FeedbackTest, ZeroDurationFadesInAndStraightOut) {
  ui().ToastMessage("Quick", 0.0f);
  const int shownFrames = framesUntilHidden(toast());
  EXPECT_NEAR(shownFrames, 60, 3);
}

TEST_F(FeedbackTest, ASecondToastReplacesTheFirstAndKeepsTheInterruptedColour) {
  ui().ToastMessage("first", 2.0f);
  frames(10);
  // Alpha is about 11/30 here. The second toast takes this colour as the one to put back when it
  // ends, not the colour from before the first toast.
  const Color interrupted = toast().txt->color;
  ASSERT_GT(interrupted.a, 0.0f);
  ASSERT_LT(interrupted.a, 1.0f);

  ui().ToastMessage("second", 1.0f);
  EXPECT_EQ(toast().txt->text, "second");
  EXPECT_NEAR(alpha(toast()), kFrame / 0.5f, 1e-4);  // fades in again from zero
  const int shownFrames = framesUntilHidden(toast());
  EXPECT_NEAR(shownFrames, 120, 3);  // the full duration of the second toast
  EXPECT_EQ(toast().txt->color, interrupted);
}

TEST_F(FeedbackTest, GreenAndErrorToastsShowSideBySide) {
  ui().ToastMessage("error", 2.0f);
  ui().GreenToastMessage("done", 3.0f);
  frames(1);
  EXPECT_TRUE(visible(toast()));
  EXPECT_TRUE(visible(greenToast()));
  EXPECT_EQ(toast().txt->text, "error");
  EXPECT_EQ(greenToast().txt->text, "done");
}

TEST_F(FeedbackTest, PermanentTextDuringATimedToastIsHiddenWhenThatToastEnds) {
  ui().ToastMessage("timed", 1.0f);
  frames(5);
  toast().showToastPermanently("permanent");
  EXPECT_EQ(toast().txt->text, "permanent");
  // Setting permanent text leaves the timed routine running, and that routine hides the label near
  // frame 120; 135 frames have passed after this call.
  frames(130);
  EXPECT_FALSE(visible(toast()));

  toast().showToast("stays");
  frames(600);
  EXPECT_TRUE(visible(toast()));
  EXPECT_EQ(toast().txt->text, "stays");
}

TEST_F(FeedbackTest, HideInstantlyEndsPermanentAndTimedToasts) {
  toast().showToastPermanently("permanent");
  toast().hideToastInstantly();
  EXPECT_FALSE(visible(toast()));

  ui().ToastMessage("timed", 2.0f);
  frames(10);
  toast().hideToastInstantly();
  EXPECT_FALSE(visible(toast()));
  toast().showToastPermanently("again");
  frames(300);  // the stopped toast never comes back to hide the new text
  EXPECT_TRUE(visible(toast()));
  EXPECT_EQ(toast().txt->text, "again");
}

TEST_F(FeedbackTest, LoadingIsNotCounted) {
  ui().LoadingOn();
  ui().LoadingOn();
  EXPECT_TRUE(ui().LoadingPageUI->activeInHierarchy());
  // One call off undoes both calls on, so nested users of the page cannot rely on it staying up.
  ui().LoadingOff();
  EXPECT_FALSE(ui().LoadingPageUI->activeInHierarchy());
}

TEST_F(FeedbackTest, ProgressBarShowsOnlyBetweenShowAndReset) {
  auto& loading = *ui().LoadingPageUI->getComponent<LoadingPageScript>();
  ui().LoadingOn();
  EXPECT_FALSE(loading.loadingBar->gameObject().activeInHierarchy());
  loading.ShowLoading(0.25f);
  EXPECT_TRUE(loading.loadingBar->gameObject().activeInHierarchy());
  EXPECT_FLOAT_EQ(loading.loadingBar->value(), 0.25f);
  loading.resetLoadingSlider();
  EXPECT_FALSE(loading.loadingBar->gameObject().activeInHierarchy());
}

TEST_F(FeedbackTest, LogoTurnsAboutItsZAxisBySpeedPerSecond) {
  GameObject& logo = object("LoadingPageUI/LoadingLogo");
  auto& rotator = *logo.getComponent<LoadingLogoRotator>();
  rotator.speed = 90.0f;
  ui().LoadingOn();
  frames(60);
  const glm::vec3 euler = glm::degrees(glm::eulerAngles(logo.transform().localRotation()));
  // Sixty frames at 90 degrees per second give a quarter turn. The sign is left open, and the
  // tolerance of 2 covers one frame's 1.5 degrees.
  EXPECT_NEAR(std::fabs(euler.z), 90.0f, 2.0f);
  EXPECT_NEAR(euler.x, 0.0f, 1e-3);
  EXPECT_NEAR(euler.y, 0.0f, 1e-3);
}

}  // namespace
}  // namespace habitaro
