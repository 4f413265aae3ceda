#include "ar/vibrate_controller.h"

#include "platform/device/vibration.h"
#include "platform/scene.h"

namespace habitaro {

Vibration& VibrateController::device() const {
  return detachedDevice_ ? *detachedDevice_ : scene().vibration();
}

Result<bool> VibrateController::Vibrate(float duration) {
  Vibration& motor = device();
  if (!motor.hasVibrator()) return false;
  motor.vibrate();
  // A controller on no scene object has nowhere to run the routine: the platform refuses it.
  if (!startRoutine(stopAfter(duration))) {
    return Error{"VibrateController: StopVibration cannot be scheduled on no scene object"};
  }
  return true;
}

Routine VibrateController::stopAfter(float duration) {
  co_await seconds(duration);
  StopVibration();
}

void VibrateController::StopVibration() {
  device().vibrate();
}

}  // namespace habitaro
