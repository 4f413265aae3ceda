/*
 * Turns mouse, touch and key input into presses, taps, drags, scrolling and text edits on the UI
 * of a scene. Each update reads the pointer first, then records touches for gestures, then applies
 * the wheel and finally the keys, so keys reach whichever field is focused after the pointer's
 * work. A press remembers the control and scroll view found under it; later moves and the release
 * act on those, and a fresh hit test decides whether the release is a tap. Callbacks may end the
 * press, so it is checked again after them.
 */
#include "platform/ui/event_system.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "platform/scene.h"
#include "platform/tree_walk.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_mapping.h"
#include "platform/ui/control.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input_field.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_clips.h"
#include "platform/ui/scroll_rect.h"

namespace habitaro {

namespace {

// The nearest enabled component of type T on `object` or its ancestors.
template <class T>
T* nearestEnabled(GameObject* object) {
  // A disabled component does not end the search: the climb goes on past it, and the result is
  // null when no ancestor has an enabled one.
  for (; object; object = object->parent()) {
    for (T* found : object->getComponents<T>()) {
      if (found->isActiveAndEnabled()) return found;
    }
  }
  return nullptr;
}

// What a hit test carries down the tree.
struct HitState {
  RectFrame frame;           // of the nearest rect above (this object's, once known)
  CanvasMapping mapping;     // of the nearest canvas above
  std::optional<Rect> clip;  // the viewports above, intersected, in screen pixels
};

Rect intersection(const Rect& a, const Rect& b) {
  const Rect cut{glm::max(a.min, b.min), glm::min(a.max, b.max)};
  // Rects that do not meet would give max below min, so max is raised to min. For x ranges 0..10
  // and 20..30 the cut is 20..10, which becomes the empty 20..20.
  return {cut.min, glm::max(cut.min, cut.max)};
}

// Depth first in draw order, so the last hit seen is the top-most; with a stack of its own, as a
// tree can be deeper than the call stack.
void hitTree(GameObject& top, glm::vec2 point, const HitState& outside, ScrollClips& clips,
             GameObject*& hit) {
  // Each entry carries its own copy of the parent's state, so what one child changes never reaches
  // its siblings.
  struct Pending {
    GameObject* object;
    HitState state;  // the parent's
  };
  std::vector<Pending> pending{{&top, outside}};
  while (!pending.empty()) {
    // Taken off the stack by value, because pushing the children below may move the vector's
    // storage.
    Pending next = std::move(pending.back());
    pending.pop_back();
    GameObject& object = *next.object;
    HitState& state = next.state;
    if (!object.activeInHierarchy()) continue;
    clips.enter(object);
    const RectTransform* rect = rectTransformOf(object);
    // A canvas starts a new frame and mapping and takes precedence over its own RectTransform. An
    // object with neither keeps the frame of the nearest rect above, which is why the graphic test
    // below also asks for a rect.
    if (const Canvas* ownCanvas = object.getComponent<Canvas>()) {
      state.mapping = CanvasMapping::of(*ownCanvas);
      state.frame = canvasFrame(*ownCanvas);
    } else if (rect) {
      state.frame = rect->frameIn(state.frame);
    }
    const auto onScreen = [&state](const Rect& canvasRect) {
      return state.mapping.toScreen(canvasRect);
    };
    const Rect own = onScreen(state.frame.canvasRect());
    if (rect && clips.clips(object)) {
      // Everything below is confined to this viewport, so a point outside it rules out the whole
      // subtree.
      if (!own.contains(point)) continue;
      state.clip = state.clip ? intersection(*state.clip, own) : own;
    }
    for (const Graphic* graphic : object.getComponents<Graphic>()) {
      if (graphic->raycastTarget && graphic->isActiveAndEnabled() && rect && own.contains(point)) {
        // Overwrites any earlier hit, since later objects are drawn on top. One matching graphic
        // is enough for the object.
        hit = &object;
        break;
      }
    }
    const bool items = state.clip && clips.holdsItems(object);
    // Pushed last to first, so the stack hands the children back in draw order.
    for (std::size_t i = object.childCount(); i-- > 0;) {
      GameObject& child = object.child(i);
      // An item wholly outside its viewport is not drawn, so it takes no pointer either.
      if (items) {
        const std::optional<Rect> item = itemRect(child, state.frame);
        if (item && !onScreen(*item).overlaps(*state.clip)) continue;
      }
      pending.push_back({&child, state});
    }
  }
}

}  // namespace

GameObject* EventSystem::hitTest(glm::vec2 screenPoint) const {
  Scene& owner = scene();
  const Screen& screen = owner.screen();
  HitState outside;
  // Outside any canvas the frame is the whole screen and the default mapping keeps one unit per
  // pixel.
  outside.frame.local = {glm::vec2(0.0f), glm::vec2(static_cast<float>(screen.width),
                                                    static_cast<float>(screen.height))};
  ScrollClips clips;
  GameObject* top = nullptr;
  // The same hit variable passes through all roots, so a hit in a later root replaces one in an
  // earlier root.
  for (std::size_t i = 0; i < owner.rootCount(); ++i)
    hitTree(owner.root(i), screenPoint, outside, clips, top);
  return top;
}

EventSystem* EventSystem::find(Scene& scene) {
  for (std::size_t i = 0; i < scene.rootCount(); ++i) {
    if (auto* found = scene.root(i).getComponentInChildren<EventSystem>()) return found;
  }
  return nullptr;
}

InputField* EventSystem::focusedField() const {
  InputField* field = focused_.get();
  // A field that gave up focus on its own still sits in focused_, so its own state is asked too;
  // nothing has to clear the reference.
  return field && field->focused() ? field : nullptr;
}

void EventSystem::noteFocus(InputField& field) {
  // The old field is read before the reference is replaced, and unfocused only afterwards, so code
  // run by its unfocus already finds the new field here.
  InputField* before = focusedField();
  focused_.reset(&field);
  if (before && before != &field) before->unfocus();
}

void EventSystem::typeText(std::string_view utf8) {
  if (InputField* field = focusedField()) field->insertText(utf8);
}

void EventSystem::update() {
  if (scene().platform() == PlatformFlavour::Editor) {
    readMouse();
  } else {
    readTouch();
  }
  collectGestureTouches();
  Input& input = scene().input();
  if (input.scrollDelta() != 0.0f) {
    if (ScrollRect* scroll = nearestEnabled<ScrollRect>(hitTest(input.mousePosition()))) {
      scroll->scroll(input.scrollDelta());
    }
  }
  routeKeys();
}

void EventSystem::readMouse() {
  const Input& input = scene().input();
  const glm::vec2 position = input.mousePosition();
  if (input.mouseButtonDown()) {
    // A press still open when the button goes down again ends without a tap.
    cancelPress();
    pointerPressed(kMousePointerId, position);
  } else if (press_ && input.mouseButton()) {
    pointerMoved(position);
  }
  // Not an else branch: a button that goes down and up within one frame is pressed and released in
  // this same call.
  if (press_ && input.mouseButtonUp()) pointerReleased(position);
}

void EventSystem::readTouch() {
  const Input& input = scene().input();
  if (press_) {
    const Touch* tracked = nullptr;
    for (const Touch& touch : input.touches()) {
      // Only the finger that began the press is followed; others neither move nor end it.
      if (touch.fingerId == press_->pointerId) tracked = &touch;
    }
    if (!tracked || tracked->phase == TouchPhase::Canceled || tracked->phase == TouchPhase::Began) {
      // Lost, cancelled, or already down again: the old press ends without a tap.
      cancelPress();
    } else if (tracked->phase == TouchPhase::Ended) {
      pointerReleased(tracked->position);
    } else {
      pointerMoved(tracked->position);
    }
  }
  // Runs after the old press was handled, so a first touch that begins in the frame the old one
  // ended starts a new press at once.
  if (!press_ && input.touchCount() > 0 && input.touch(0).phase == TouchPhase::Began) {
    pointerPressed(input.touch(0).fingerId, input.touch(0).position);
  }
}

std::optional<Touch> EventSystem::mouseAsTouch() const {
  const Input& input = scene().input();
  if (!input.mouseButton() && !input.mouseButtonUp()) return std::nullopt;
  Touch touch;
  touch.fingerId = kMousePointerId;
  touch.position = input.mousePosition();
  // gestureTouches_ still holds the previous frame's list here, which gives the position to
  // measure the movement from.
  const GestureTouch* before = nullptr;
  for (const GestureTouch& held : gestureTouches_) {
    if (held.touch.fingerId == kMousePointerId) before = &held;
  }
  touch.deltaPosition = before ? touch.position - before->touch.position : glm::vec2(0.0f);
  if (input.mouseButtonDown()) {
    touch.phase = TouchPhase::Began;
    touch.deltaPosition = glm::vec2(0.0f);
  } else if (input.mouseButtonUp()) {
    touch.phase = TouchPhase::Ended;
  } else {
    touch.phase =
        touch.deltaPosition == glm::vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
  }
  return touch;
}

void EventSystem::collectGestureTouches() {
  std::vector<Touch> touches;
  if (scene().platform() == PlatformFlavour::Editor) {
    if (auto mouse = mouseAsTouch()) touches.push_back(*mouse);
  } else {
    touches = scene().input().touches();
  }
  std::vector<GestureTouch> collected;
  collected.reserve(touches.size());
  bool laidOut = false;
  for (const Touch& touch : touches) {
    GestureTouch entry{touch, false};
    if (touch.phase == TouchPhase::Began) {
      // The same rects a tap would be judged against this frame.
      if (!laidOut) scene().runLayout();
      laidOut = true;
      entry.beganOverUi = isOverUi(touch.position);
    } else {
      // Whether a touch began over the UI is settled once and carried along by finger id, so a
      // finger sliding off a panel still counts as the panel's.
      entry.beganOverUi = touchBeganOverUi(touch.fingerId);
    }
    collected.push_back(entry);
  }
  // Replaced only after the loop, which looks up the previous entries. Fingers absent this frame
  // drop out.
  gestureTouches_ = std::move(collected);
}

bool EventSystem::touchBeganOverUi(int fingerId) const {
  for (const GestureTouch& entry : gestureTouches_) {
    if (entry.touch.fingerId == fingerId) return entry.beganOverUi;
  }
  return false;
}

void EventSystem::onDisable() {
  cancelPress();
  gestureTouches_.clear();
}

// Reads the current press, so callers must build the event before resetting press_ or advancing
// lastPosition. With a press at (10, 10), last seen at (10, 20) and now at (10, 26), delta is (0,
// 6) and pressPosition stays (10, 10).
PointerEvent EventSystem::eventAt(glm::vec2 position) const {
  PointerEvent event;
  event.pointerId = press_ ? press_->pointerId : kMousePointerId;
  event.position = position;
  event.delta = press_ ? position - press_->lastPosition : glm::vec2(0.0f);
  event.pressPosition = press_ ? press_->pressPosition : position;
  return event;
}

void EventSystem::pointerPressed(int pointerId, glm::vec2 position) {
  // Hit-test the rects as they will be drawn this frame, not as the last frame left them.
  scene().runLayout();
  GameObject* hit = hitTest(position);
  Press press;
  press.pointerId = pointerId;
  press.pressPosition = position;
  press.lastPosition = position;
  // Control and scroll view are looked up separately, so a press on a button inside a list can
  // still become either a tap or a drag.
  press.control.reset(nearestEnabled<Control>(hit));
  press.scroll.reset(nearestEnabled<ScrollRect>(hit));

  InputField* editing = focusedField();
  if (editing && press.control != static_cast<Control*>(editing)) editing->unfocus();

  // Stored before the callbacks, because eventAt reads it.
  press_ = press;
  if (Control* control = press_->control.get()) control->setPressed(true);
  if (ScrollRect* scroll = press_->scroll.get())
    scroll->onInitializePotentialDrag(eventAt(position));
}

void EventSystem::pointerMoved(glm::vec2 position) {
  if (!press_) return;
  const PointerEvent event = eventAt(position);
  // The distance is taken from where the press began, not from the last move. With a threshold of
  // 10, moving up 8 and then 4 more starts the drag at 12, and onDrag gets only the last 4.
  // Without a scroll view a press never becomes a drag.
  if (!press_->dragging && press_->scroll &&
      glm::length(position - press_->pressPosition) > dragThreshold) {
    press_->dragging = true;
    if (Control* control = press_->control.get()) control->setPressed(false);
    press_->scroll->onBeginDrag(event);
  }
  if (!press_) return;  // a callback ended the press
  if (press_->dragging && event.delta != glm::vec2(0.0f)) {
    if (ScrollRect* scroll = press_->scroll.get(); scroll && scroll->isActiveAndEnabled()) {
      scroll->onDrag(event);
    }
  }
  if (press_) press_->lastPosition = position;
}

void EventSystem::pointerReleased(glm::vec2 position) {
  // Applies the final movement first, so a release that lands past the threshold ends a drag and
  // does not tap.
  pointerMoved(position);
  if (!press_) return;
  const Press press = *press_;
  const PointerEvent event = eventAt(position);
  // Cleared before any callback, working on from the copy, so code run by a tap finds no press in
  // progress.
  press_.reset();
  if (Control* control = press.control.get()) control->setPressed(false);
  if (press.dragging) {
    if (ScrollRect* scroll = press.scroll.get(); scroll && scroll->isActiveAndEnabled()) {
      scroll->onEndDrag(event);
    }
    return;
  }
  Control* pressed = press.control.get();
  // The tap counts only if the pointer is still over the same control and that control is still
  // enabled; sliding off before letting go gives it up.
  if (pressed && nearestEnabled<Control>(hitTest(position)) == pressed) {
    pressed->tap();
  }
}

void EventSystem::cancelPress() {
  if (!press_) return;
  const Press press = *press_;
  // Uses the last known position, so the closing event has zero delta.
  const PointerEvent event = eventAt(press.lastPosition);
  press_.reset();
  if (Control* control = press.control.get()) control->setPressed(false);
  if (ScrollRect* scroll = press.scroll.get();
      press.dragging && scroll && scroll->isActiveAndEnabled()) {
    scroll->onEndDrag(event);
  }
}

void EventSystem::routeKeys() {
  const Input& input = scene().input();
  // Several keys can go down in one frame; they apply in this order.
  for (const Key key : {Key::Backspace, Key::Delete, Key::Left, Key::Right, Key::Home, Key::End,
                        Key::A, Key::Tab, Key::Return}) {
    if (input.keyDown(key)) pressKey(key);
  }
}

void EventSystem::pressKey(Key key) {
  const Input& input = scene().input();
  // Handled before the focus check, so Tab also works when no field is focused.
  if (key == Key::Tab) {
    focusNextField(input.key(Key::Shift) ? -1 : 1);
    return;
  }
  InputField* field = focusedField();
  if (!field) return;
  if (key == Key::A) {
    if (input.key(Key::Control)) field->selectAll();
    return;
  }
  if (key == Key::Return) {
    // Taken before the key is applied and tested afterwards, as the field's response to Return may
    // do away with its object.
    Ref<GameObject> form(&field->gameObject());
    field->applyEditingKey(Key::Return);
    if (form) pressDefaultButtonNear(*form);
    return;
  }
  field->applyEditingKey(key);
}

namespace {

void collectFields(GameObject& top, std::vector<InputField*>& fields) {
  // Fields are gathered in hierarchy order, which therefore is the Tab order.
  walkTree(top, [&](GameObject& object) {
    if (!object.activeInHierarchy()) return TreeWalk::Skip;
    for (InputField* field : object.getComponents<InputField>()) {
      if (field->responsive()) fields.push_back(field);
    }
    return TreeWalk::Descend;
  });
}

Button* firstDefaultButton(GameObject& top) {
  Button* found = nullptr;
  walkTree(top, [&](GameObject& object) {
    if (!object.activeInHierarchy()) return TreeWalk::Skip;
    for (Button* button : object.getComponents<Button>()) {
      if (button->isDefault && button->responsive()) {
        found = button;
        return TreeWalk::Stop;
      }
    }
    return TreeWalk::Descend;
  });
  return found;
}

}  // namespace

void EventSystem::focusNextField(int step) {
  Scene& owner = scene();
  std::vector<InputField*> fields;
  for (std::size_t i = 0; i < owner.rootCount(); ++i)
    collectFields(owner.root(i), fields);
  if (fields.empty()) return;
  const auto count = static_cast<int>(fields.size());
  const auto at = std::find(fields.begin(), fields.end(), focusedField());
  // With no listed field focused, stepping forward starts at the first and stepping back at the
  // last.
  int next = step > 0 ? 0 : count - 1;
  // Adding count keeps the sum from going negative, where % would give a negative index: from
  // field 0 of 3, step -1 gives (0 - 1 + 3) % 3 = 2.
  if (at != fields.end()) next = (static_cast<int>(at - fields.begin()) + step + count) % count;
  fields[static_cast<std::size_t>(next)]->focus();
}

void EventSystem::pressDefaultButtonNear(GameObject& field) {
  // Searches ever larger subtrees upwards from the field, so the button sharing the closest
  // ancestor wins. Buttons under other roots are not reached.
  for (GameObject* object = &field; object; object = object->parent()) {
    if (Button* button = firstDefaultButton(*object)) {
      button->press();
      return;
    }
  }
}

void EventSystem::remapRefs(const EntityRemap& remap) {
  focused_.remap(remap);
  // The press's references exist only while a press is on; gesture touches hold finger ids and
  // need no remapping.
  if (press_) {
    press_->control.remap(remap);
    press_->scroll.remap(remap);
  }
}

}  // namespace habitaro
