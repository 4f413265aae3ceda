#pragma once

#include "platform/component.h"
#include "platform/routine.h"

namespace habitaro {

// A vibration of a given length after a delay, through the device's timed vibration.
class VibrationEffectsManager : public Component {
 public:
  // Waits `timer` seconds of frame time, then vibrates for `milliseconds`.
  RoutineHandle VibrationWithDelay(int milliseconds, float timer);

 private:
  Routine vibrateLater(int milliseconds, float timer);
};

}  // namespace habitaro
