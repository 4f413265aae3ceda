#include "viewer/d_objec_rotation.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "platform/log.h"
#include "platform/ui/pointer_down_trigger.h"
#include "platform/ui/raw_image.h"
#include "platform/ui/ui_test_scene.h"

namespace habitaro {
namespace {

constexpr float kSpin = 30.0f;  // degrees per second
constexpr float kGain = 0.5f;   // degrees per pixel per second
constexpr double kFrame = 1.0 / 60.0;
// The image that shows the turntable, in screen pixels (one canvas unit is one pixel here).
constexpr glm::vec2 kImageMin{100.0f, 600.0f};
constexpr glm::vec2 kImageSize{800.0f, 700.0f};
constexpr glm::vec2 kOnImage{500.0f, 900.0f};
constexpr glm::vec2 kOffImage{500.0f, 200.0f};

// A turntable root with `models` children, built inactive and woken by activation as the app's
// scene does once its models are loaded, and the image whose press is bound to it.
class TurntableTest : public ui_test::UiTest {
 protected:
  TurntableTest() { scene.log().addSink(log_); }

  dObjecRotation& makeTurntable(int models, std::uint32_t seed = 7,
                                PlatformFlavour platform = PlatformFlavour::Android) {
    scene.setPlatform(platform);
    platform_ = platform;
    GameObject& image = box("Image", kImageMin, kImageSize).gameObject();
    image.addComponent<RawImage>();
    root_ = &scene.createObject("TurntableRoot");
    root_->setActive(false);
    for (int i = 0; i < models; ++i)
      scene.createObject("Model " + std::to_string(i), root_).setActive(false);
    auto& turntable = root_->addComponent<dObjecRotation>();
    turntable.rotationSpeed = kSpin;
    turntable.ManualRotationSpeed = kGain;
    turntable.randomSeed = seed;
    image.addComponent<PointerDownTrigger>().onPointerDown.addListener(
        turntable, &dObjecRotation::ClickedOnUIRenderingTexture);
    root_->setActive(true);
    return turntable;
  }

  void down(glm::vec2 at) {
    if (platform_ == PlatformFlavour::Editor) {
      scene.input().setMousePosition(at);
      scene.input().setMouseButton(true);
    } else {
      scene.input().touchDown(0, at);
    }
  }
  void move(glm::vec2 to) {
    if (platform_ == PlatformFlavour::Editor) {
      scene.input().setMousePosition(to);
    } else {
      scene.input().touchMove(0, to);
    }
  }
  void up() {
    if (platform_ == PlatformFlavour::Editor) {
      scene.input().setMouseButton(false);
    } else {
      scene.input().touchUp(0);
    }
  }

  // Heading of the root about its up axis, degrees (it only ever turns about that axis).
  double yaw() const {
    const glm::quat q = root_->transform().localRotation();
    return glm::degrees(2.0 * std::atan2(static_cast<double>(q.y), static_cast<double>(q.w)));
  }
  std::vector<std::string> activeModels() const {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < root_->childCount(); ++i) {
      if (root_->child(i).activeSelf()) names.push_back(root_->child(i).name());
    }
    return names;
  }
  int logged(const std::string& text, LogLevel level = LogLevel::Info) const {
    int count = 0;
    for (const auto& entry : log_->entries())
      count += entry.level == level && entry.text.find(text) != std::string::npos;
    return count;
  }

  GameObject* root_ = nullptr;
  PlatformFlavour platform_ = PlatformFlavour::Android;
  std::shared_ptr<MemoryLogSink> log_ = std::make_shared<MemoryLogSink>();
};

TEST_F(TurntableTest, WakingShowsOneModelAndSpinsAtItsSpeed) {
  makeTurntable(4);
  EXPECT_EQ(activeModels().size(), 1u);
  frames(60);
  EXPECT_NEAR(yaw(), kSpin * 60 * kFrame, 0.01);
}

// The child a turntable of `models` children shows when woken with `seed`; -1 when it shows
// none or more than one.
int chosenModel(std::uint32_t seed, int models) {
  Scene own;
  GameObject& root = own.createObject("Root");
  root.setActive(false);
  for (int i = 0; i < models; ++i)
    own.createObject("Model", &root).setActive(false);
  root.addComponent<dObjecRotation>().randomSeed = seed;
  root.setActive(true);
  int shown = -1;
  for (int i = 0; i < models; ++i) {
    if (!root.child(static_cast<std::size_t>(i)).activeSelf()) continue;
    if (shown != -1) return -1;
    shown = i;
  }
  return shown;
}

TEST(TurntableChoice, IsUniformOverTheChildrenAndRepeatsWithItsSeed) {
  constexpr int kRuns = 300;
  std::vector<int> chosen(3, 0);
  for (std::uint32_t seed = 0; seed < kRuns; ++seed) {
    const int shown = chosenModel(seed, 3);
    ASSERT_NE(shown, -1) << "seed " << seed;
    ++chosen[static_cast<std::size_t>(shown)];
  }
  // A third each, give or take; a choice that never reaches the last child or always takes the
  // first fails by far.
  for (const int count : chosen)
    EXPECT_GT(count, kRuns / 3 - 35);
  for (std::uint32_t seed = 0; seed < 10; ++seed)
    EXPECT_EQ(chosenModel(seed, 5), chosenModel(seed, 5)) << "seed " << seed;
}

TEST_F(TurntableTest, TheOtherModelsKeepTheStateTheyHad) {
  scene.setPlatform(PlatformFlavour::Android);
  GameObject& root = scene.createObject("Root");
  root.setActive(false);
  scene.createObject("Model 0", &root);  // active from the start: stays so
  scene.createObject("Model 1", &root).setActive(false);
  root.addComponent<dObjecRotation>().randomSeed = 1;
  root.setActive(true);
  EXPECT_TRUE(root.child(0).activeSelf());
}

TEST_F(TurntableTest, ARootWithoutChildrenWarnsShowsNothingAndStillRuns) {
  makeTurntable(0);
  EXPECT_EQ(logged("has no models to show", LogLevel::Warning), 1);
  frames(30);
  EXPECT_NEAR(yaw(), kSpin * 30 * kFrame, 0.01);
  down(kOnImage);
  frames(1);
  up();
  frames(1);
  EXPECT_EQ(logged("ClickedOnUIRenderingTexture"), 1);
  EXPECT_EQ(logged("mouse up"), 1);
}

// One pointer gesture, and what the turntable does after it.
struct Gesture {
  const char* name;
  glm::vec2 press;
  int holdFrames;     // from the press to the release
  float dragPixels;   // sideways over the hold, to the left when positive
  glm::vec2 release;  // where the pointer is let go (after the drag)
  bool pressed;       // ClickedOnUIRenderingTexture ran
  bool spinsAfter;
};

class TurntableGestureTest : public TurntableTest,
                             public ::testing::WithParamInterface<PlatformFlavour> {};

TEST_P(TurntableGestureTest, PressDragAndRelease) {
  const Gesture gestures[] = {
      // A click: the spin stops for that moment and starts again at the release.
      {"short click", kOnImage, 6, 0.0f, kOnImage, true, true},
      // Only a release within 0.3 s of the press counts as a click.
      {"long still press", kOnImage, 24, 0.0f, kOnImage, true, false},
      {"drag longer than 0.3 s", kOnImage, 30, 240.0f, kOnImage - glm::vec2(240, 0), true, false},
      {"drag to the right", kOnImage, 30, -240.0f, kOnImage + glm::vec2(240, 0), true, false},
      // The drag follows the pointer off the image, and the release there ends it.
      {"release off the image", kOnImage, 30, 0.0f, kOffImage, true, false},
      {"press off the image", kOffImage, 30, 240.0f, kOffImage - glm::vec2(240, 0), false, true},
  };
  for (const Gesture& gesture : gestures) {
    SCOPED_TRACE(gesture.name);
    makeTurntable(3, 7, GetParam());
    frames(3);
    down(gesture.press);
    frames(1);
    EXPECT_EQ(logged("ClickedOnUIRenderingTexture"), gesture.pressed ? 1 : 0);
    const double atPress = yaw();
    const glm::vec2 start = gesture.press;
    for (int i = 1; i < gesture.holdFrames; ++i) {
      move(start - glm::vec2(gesture.dragPixels * static_cast<float>(i) /
                                 static_cast<float>(gesture.holdFrames - 1),
                             0.0f));
      frames(1);
    }
    move(gesture.release);
    frames(1);
    const double held = (gesture.holdFrames - 1) * kFrame;
    // The drag turns by gain x pixels x frame time, to the positive side when going left.
    const double expected =
        gesture.pressed ? kGain * gesture.dragPixels * kFrame : kSpin * (held + kFrame);
    EXPECT_NEAR(yaw() - atPress, expected, 0.01);

    up();
    frames(1);
    EXPECT_EQ(logged("mouse up"), 1);
    EXPECT_FALSE(root_->getComponent<dObjecRotation>()->manualRotate);
    EXPECT_EQ(root_->getComponent<dObjecRotation>()->autoRotate, gesture.spinsAfter);
    const double released = yaw();
    frames(30);
    EXPECT_NEAR(yaw() - released, gesture.spinsAfter ? kSpin * 30 * kFrame : 0.0, 0.01);

    // Whatever came before, the next short click starts the spin.
    down(kOnImage);
    frames(2);
    up();
    frames(1);
    EXPECT_TRUE(root_->getComponent<dObjecRotation>()->autoRotate);

    scene.destroyImmediate(*root_);
    scene.destroyImmediate(*scene.findByName("Image"));
    log_->clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Pointers, TurntableGestureTest,
                         ::testing::Values(PlatformFlavour::Android, PlatformFlavour::Editor),
                         [](const auto& info) {
                           return info.param == PlatformFlavour::Editor ? "Mouse" : "Touch";
                         });

TEST_F(TurntableTest, GoingInactiveMidDragEndsTheDrag) {
  dObjecRotation& turntable = makeTurntable(2);
  down(kOnImage);
  frames(1);
  ASSERT_TRUE(turntable.manualRotate);
  root_->setActive(false);
  EXPECT_FALSE(turntable.manualRotate);
  up();
  frames(2);
  move(kOnImage - glm::vec2(300, 0));
  root_->setActive(true);
  const double before = yaw();
  frames(1);
  // No drag follows the pointer, and the press was short enough to count as a click.
  EXPECT_NEAR(yaw() - before, kSpin * kFrame, 0.01);
}

}  // namespace
}  // namespace habitaro
