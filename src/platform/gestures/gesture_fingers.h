#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/input.h"
#include "platform/ref.h"

namespace habitaro {

class EventSystem;
class Scene;

// The fingers a gesture may use this frame: every touch of the scene's event system that did
// not begin over a UI widget and was not cancelled (on the editor the primary mouse button is
// such a touch). A touch that ended this frame is still listed with its last position, so that
// the gesture sees its final movement. A scene without an event system has no widgets; the
// input's raw touches are then read instead.
class GestureFingers {
 public:
  const std::vector<Touch>& read(Scene& scene);

 private:
  Ref<EventSystem> events_;
  std::vector<Touch> fingers_;
};

// A finger a gesture follows from frame to frame by its id.
struct FollowedFinger {
  int fingerId = 0;
  glm::vec2 anchor{0.0f};  // where following began
  glm::vec2 last{0.0f};    // the point of the previous frame
};

// Whether `touch` goes on from the finger followed: the same id, and not a press that began this
// frame (a new press may reuse an id).
inline bool continues(const FollowedFinger& followed, const Touch& touch) {
  return followed.fingerId == touch.fingerId && touch.phase != TouchPhase::Began;
}

// Two fingers a gesture follows together (twist, pinch).
struct FollowedPair {
  FollowedFinger first;
  FollowedFinger second;
};

// Two fingers closer than this on the screen give no usable direction or ratio between them.
inline constexpr float kMinimumFingerSpanPixels = 1.0f;

// This frame's touches of `pair` when exactly the same two fingers go on, in the pair's order.
// Otherwise nothing: `pair` then follows afresh the two fingers now down, or none when there are
// not exactly two that stay down, and the gesture starts over.
std::optional<std::pair<Touch, Touch>> followPair(std::optional<FollowedPair>& pair,
                                                  const std::vector<Touch>& fingers);

// Whether the finger leaves the screen with this frame (its last point is still this frame's).
inline bool lifted(const Touch& touch) {
  return touch.phase == TouchPhase::Ended;
}

}  // namespace habitaro
