/*
 * Counts the buzzes two components ask of a recorded motor while a scene is stepped by hand, a
 * hundredth of a second per frame. Each test sets up a scene with one object, calls a component on
 * it or a detached one, runs frames and reads the count. With a stepped clock, a delay becomes a
 * number of frames, so the checks just before and after it need no sleeping.
 */
#include <memory>

#include <gtest/gtest.h>

#include "ar/vibrate_controller.h"
#include "ar/vibration_effects_manager.h"
#include "platform/device/vibration.h"
#include "platform/scene.h"

namespace habitaro {
namespace {

constexpr double kFrame = 0.01;

struct VibrationScene {
  explicit VibrationScene(bool supported = true) : scene(std::make_unique<SteppedClock>(kFrame)) {
    auto device = std::make_unique<RecordedVibration>(supported);
    // The pointer is taken before the move: the scene owns the device afterwards, and motor only
    // observes it.
    motor = device.get();
    scene.setVibration(std::move(device));
    object = &scene.createObject("Vibrations");
    scene.runFrame();
  }
  void run(int frames) {
    for (int i = 0; i < frames; ++i)
      scene.runFrame();
  }

  Scene scene;
  RecordedVibration* motor = nullptr;
  GameObject* object = nullptr;
};

TEST(VibrateController, OnAnObjectBuzzesNowAndAgainAfterTheDuration) {
  VibrationScene device;
  auto& controller = device.object->addComponent<VibrateController>();
  EXPECT_TRUE(controller.Vibrate(0.2f).ok());
  EXPECT_EQ(device.motor->vibrations(), 1);
  // 0.2 s is 20 frames of 0.01 s. 19 stay short of it and two more go past it, so rounding at
  // exactly the twentieth can't decide the result.
  device.run(19);
  EXPECT_EQ(device.motor->vibrations(), 1);
  device.run(2);
  EXPECT_EQ(device.motor->vibrations(), 2);
  device.run(50);
  EXPECT_EQ(device.motor->vibrations(), 2);
}

TEST(VibrateController, OnNoObjectBuzzesOnceAndSaysTheSecondCannotBeScheduled) {
  VibrationScene device;
  // Built outside addComponent, the controller has a motor but no object to schedule the second
  // buzz on.
  VibrateController controller(device.scene.vibration());
  const Result<bool> vibrated = controller.Vibrate(0.01f);
  EXPECT_FALSE(vibrated.ok());
  EXPECT_NE(vibrated.error().find("StopVibration"), std::string::npos);
  device.run(30);
  EXPECT_EQ(device.motor->vibrations(), 1);
}

TEST(VibrateController, ADeviceWithoutAMotorGetsNoVibrationAndNoError) {
  VibrationScene device(false);
  auto& attached = device.object->addComponent<VibrateController>();
  VibrateController detached(device.scene.vibration());
  EXPECT_TRUE(attached.Vibrate(0.05f).ok());
  EXPECT_TRUE(detached.Vibrate(0.05f).ok());
  device.run(20);
  EXPECT_EQ(device.motor->vibrations(), 0);
}

TEST(VibrationEffectsManager, VibratesOnceAfterTheDelay) {
  struct Case {
    int milliseconds;
    float delay;
    int framesBefore;  // frames that end before the delay has passed
  };
  // The duration must not shift the moment: 1000 ms after 0.1 s still starts around frame 10. Even
  // a zero delay waits for a frame instead of buzzing inside the call.
  for (const Case c : {Case{200, 0.5f, 49}, Case{40, 0.0f, 0}, Case{1000, 0.1f, 9}}) {
    SCOPED_TRACE(::testing::Message() << c.milliseconds << " ms after " << c.delay << " s");
    VibrationScene device;
    auto& effects = device.object->addComponent<VibrationEffectsManager>();
    effects.VibrationWithDelay(c.milliseconds, c.delay);
    EXPECT_EQ(device.motor->vibrations(), 0);
    device.run(c.framesBefore);
    EXPECT_EQ(device.motor->vibrations(), 0);
    device.run(2);
    EXPECT_EQ(device.motor->vibrations(), 1);
    device.run(60);
    EXPECT_EQ(device.motor->vibrations(), 1);
  }
}

}  // namespace
}  // namespace habitaro
