/*
 * Starts a routine on this component that waits, then sends one timed vibration to the scene's
 * device; the caller gets the handle.
 */
#include "ar/vibration_effects_manager.h"

#include "platform/device/vibration.h"
#include "platform/scene.h"

namespace habitaro {

RoutineHandle VibrationEffectsManager::VibrationWithDelay(int milliseconds, float timer) {
  return startRoutine(vibrateLater(milliseconds, timer));
}

Routine VibrationEffectsManager::vibrateLater(int milliseconds, float timer) {
  co_await seconds(timer);
  scene().vibration().vibrate(milliseconds);
}

}  // namespace habitaro
