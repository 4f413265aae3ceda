/*
 * Filters the frame's touches down to those a gesture may use, and keeps a pair of fingers matched
 * from one frame to the next. The list that read fills is what followPair takes. Since followPair
 * does not move the pair's points forward, its caller updates them after use.
 */
#include "platform/gestures/gesture_fingers.h"

#include "platform/scene.h"
#include "platform/ui/event_system.h"

namespace habitaro {

const std::vector<Touch>& GestureFingers::read(Scene& scene) {
  // The event system is looked up once and kept while it lives: several gestures read every frame.
  if (!events_) events_.reset(EventSystem::find(scene));
  // The caller gets a reference to this member, so the list holds only until the next read.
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

std::optional<std::pair<Touch, Touch>> followPair(std::optional<FollowedPair>& pair,
                                                  const std::vector<Touch>& fingers) {
  if (pair && fingers.size() == 2) {
    const Touch& a = fingers[0];
    const Touch& b = fingers[1];
    if (continues(pair->first, a) && continues(pair->second, b)) return std::pair{a, b};
    // The same fingers may be listed in the other order; swapping them back keeps the line between
    // them from flipping by 180 degrees.
    if (continues(pair->first, b) && continues(pair->second, a)) return std::pair{b, a};
  }
  pair.reset();
  // A new pair reports nothing in its first frame, as there is no earlier position to measure
  // from.
  if (fingers.size() == 2 && !lifted(fingers[0]) && !lifted(fingers[1])) {
    const Touch& a = fingers[0];
    const Touch& b = fingers[1];
    pair = FollowedPair{{a.fingerId, a.position, a.position}, {b.fingerId, b.position, b.position}};
  }
  return std::nullopt;
}

}  // namespace habitaro
