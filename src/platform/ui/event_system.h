#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/input.h"
#include "platform/ref.h"
#include "platform/ui/pointer_event.h"

namespace habitaro {

class Control;
class InputField;
class ScrollRect;

// Turns the pointer into taps and drags. One per scene, created before the pages so that its
// update runs first each frame.
//
// The pointer is the first touch (on PlatformFlavour::Editor the primary mouse button at the
// mouse position); further fingers are left to gesture code. At the press the event system
// hit-tests (see hitTest) and remembers the nearest enabled Control (button, toggle, drop-down,
// input field) and the nearest enabled ScrollRect on the hit object or its ancestors; the scroll
// view gets onInitializePotentialDrag. A press anywhere but on the focused input field unfocuses
// it. Once the pointer is more than dragThreshold pixels from where it went down, the scroll view
// gets onBeginDrag and the tap is off; then onDrag each frame the pointer moves and onEndDrag at
// the release (or when the touch is cancelled). A release without a drag over the same control
// taps it (Control::tap); a control that is not interactable takes the tap and ignores it. From
// the press until its release, its drag or its cancellation the control looks pressed
// (Control::setPressed).
//
// The mouse wheel scrolls the scroll view under the mouse. While an input field is focused the
// editing keys go to it (Backspace, Delete, Left, Right, Home, End; Control+A selects all) and
// typeText() inserts what the platform's keyboard typed. Tab focuses the next field (Shift+Tab the
// one before) among the responsive fields in hierarchy order, round at the ends, the first (last)
// when none is focused. Return ends the editing and presses the form's main button: the first
// responsive Button marked isDefault below the nearest ancestor of the field that holds one.
//
// Gestures read every touch of the frame through gestureTouches(): a touch that begins on a UI
// widget belongs to the UI, so each carries whether it began over one (judged once, at the
// press). On PlatformFlavour::Editor the primary mouse button is a touch with the id
// kMousePointerId. The list is made in this component's update, which runs first each frame.
struct GestureTouch {
  Touch touch;
  bool beganOverUi = false;
};

class EventSystem : public Component {
 public:
  float dragThreshold = 10.0f;  // screen pixels

  // The object of the top-most graphic that takes the pointer at this point, or null: among the
  // enabled Graphics with raycastTarget on objects active in the hierarchy whose screen rect
  // contains the point, and inside the viewport of every ScrollRect above them, the last in
  // hierarchy order (a later sibling and its subtree are on top of an earlier one, children on
  // top of their parent).
  GameObject* hitTest(glm::vec2 screenPoint) const;
  // Whether a widget that takes the pointer is under this point (hitTest finds one).
  bool isOverUi(glm::vec2 screenPoint) const { return hitTest(screenPoint) != nullptr; }

  // Every touch of this frame, in the input's order, with where it began.
  const std::vector<GestureTouch>& gestureTouches() const { return gestureTouches_; }
  // Whether the touch with that id (held this frame) began over a widget; false for an unknown id.
  bool touchBeganOverUi(int fingerId) const;

  bool pointerDown() const { return press_.has_value(); }
  bool dragging() const { return press_ && press_->dragging; }
  // The focused input field, if any.
  InputField* focusedField() const;
  void typeText(std::string_view utf8);
  // What a key press does (see above); the input's keys go here once a frame, a window's repeats
  // while a field is focused may come at any time.
  void pressKey(Key key);

  // The first active event system of the scene (depth first over the roots), or null.
  static EventSystem* find(Scene& scene);
  // Called by InputField::focus: the field before loses its focus.
  void noteFocus(InputField& field);

  void update() override;
  void onDisable() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  struct Press {
    int pointerId = 0;
    glm::vec2 pressPosition{0.0f};
    glm::vec2 lastPosition{0.0f};
    Ref<Control> control;
    Ref<ScrollRect> scroll;
    bool dragging = false;  // a drag began: no tap any more
  };

  void readMouse();
  void readTouch();
  void collectGestureTouches();
  std::optional<Touch> mouseAsTouch() const;
  void pointerPressed(int pointerId, glm::vec2 position);
  void pointerMoved(glm::vec2 position);
  void pointerReleased(glm::vec2 position);
  void cancelPress();
  void routeKeys();
  void focusNextField(int step);
  void pressDefaultButtonNear(GameObject& field);
  PointerEvent eventAt(glm::vec2 position) const;

  std::optional<Press> press_;
  Ref<InputField> focused_;
  std::vector<GestureTouch> gestureTouches_;
};

}  // namespace habitaro
