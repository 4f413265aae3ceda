#pragma once

#include "platform/component.h"
#include "platform/result.h"

namespace habitaro {

class Vibration;

// A short buzz of the device's standard vibration, and a second one `duration` seconds later.
// The second is a routine, so it needs a scene object to run on: a controller made apart from
// any object (the selection makes one per select and deselect) reaches the motor through the
// service it was given and cannot schedule the second buzz; Vibrate says so and the caller may
// ignore it. Such a controller buzzes once.
class VibrateController : public Component {
 public:
  // One to attach to a scene object; it finds the motor through its scene.
  VibrateController() = default;
  // One that belongs to no scene object.
  explicit VibrateController(Vibration& device) : detachedDevice_(&device) {}

  // On a device with a motor: the standard vibration now and StopVibration after `duration`
  // seconds. An Error when that later call cannot be scheduled.
  Result<bool> Vibrate(float duration);
  // The device's standard vibration.
  void StopVibration();

 private:
  Vibration& device() const;
  Routine stopAfter(float duration);

  Vibration* detachedDevice_ = nullptr;
};

}  // namespace habitaro
