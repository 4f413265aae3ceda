#include "platform/gestures/gesture_fingers.h"

#include "platform/scene.h"
#include "platform/ui/event_system.h"

namespace habitaro {

const std::vector<Touch>& GestureFingers::read(Scene& scene) {
  // The event system is looked up once and kept while it lives: several gestures read every frame.
  if (!events_) events_.reset(EventSystem::find(scene));
  fingers_.clear();
  if (EventSystem* events = events_.get()) {
    for (const GestureTouch& entry : events->gestureTouches()) {
      if (entry.beganOverUi || entry.touch.phase == TouchPhase::Canceled) continue;
      fingers_.push_back(entry.touch);
    }
  } else {
    for (const Touch& touch : scene.input().touches()) {
      if (touch.phase != TouchPhase::Canceled) fingers_.push_back(touch);
    }
  }
  return fingers_;
}

}  // namespace habitaro
