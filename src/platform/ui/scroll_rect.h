#pragma once

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui/pointer_event.h"
#include "platform/ui/rect.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_event.h"

namespace habitaro {

// A scroll view: `content` moves inside `viewport` (this object's own rect when none is set),
// which also clips what the pointer can hit. Positions and velocity are in the content's
// anchoredPosition units (its parent's local units).
//
// The event system calls the pointer callbacks: onInitializePotentialDrag at the press (which
// stops a running fling), then onBeginDrag once the pointer moved past the drag threshold,
// onDrag every frame and onEndDrag at the release. They are virtual, so a subclass can watch or
// change them, and public, so code can begin or end a drag itself: after shifting the content, a
// subclass calls onBeginDrag with the latest event and the finger goes on dragging from there.
//
// The motion runs in lateUpdate, scaled by the frame's deltaTime:
// - while dragging, content follows the pointer; past an end, an Elastic view gives way less and
//   less (rubber band), a Clamped one stops at the end. The velocity is estimated from the
//   content's movement per frame, smoothed (lerp by 10 * dt towards the frame's speed).
// - after release, with inertia the velocity decays by decelerationRate per second
//   (v *= rate^dt) and stops below 1 unit/s; without inertia the content stops at once.
// - an Elastic end that was overshot springs back (a critically damped smooth damp over about
//   `elasticity` seconds, three times that right after a wheel scroll). Clamped never overshoots.
//
// Disabling the view (or deactivating its object) zeroes the velocity and ends a running drag
// through onEndDrag. Enabling it takes the content's current place as the starting point, so a
// shift made while it was disabled is not counted as movement.
class ScrollRect : public Component {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;
  bool inertia = true;
  float decelerationRate = 0.135f;
  float scrollSensitivity = 1.0f;
  glm::vec2 velocity{0.0f};
  // Fires with normalizedPosition() in the late update of every frame in which the content or
  // the view moved or changed size.
  UiEvent<glm::vec2> onValueChanged;

  virtual void onInitializePotentialDrag(const PointerEvent& event);
  virtual void onBeginDrag(const PointerEvent& event);
  virtual void onDrag(const PointerEvent& event);
  virtual void onEndDrag(const PointerEvent& event);

  bool dragging() const { return dragging_; }
  void stopMovement() { velocity = glm::vec2(0.0f); }
  // Per axis: 0 with the content at its left / bottom end, 1 at its right / top end.
  glm::vec2 normalizedPosition() const;
  void setNormalizedPosition(glm::vec2 position);
  // A mouse wheel step: positive (away from the user) moves towards the top / left, by
  // scrollSensitivity units per step.
  void scroll(float wheelDelta);

  // The viewport's rect in canvas units.
  Rect viewRect() const;
  // Recomputes the view and content bounds the motion works with (done every late update).
  void updateBounds();
  // Takes the current content position and bounds as the last frame's.
  void updatePrevData();

  void lateUpdate() override;
  void onEnable() override { updatePrevData(); }
  void onDisable() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  struct Bounds {
    Rect view;
    Rect content;
  };

  glm::vec2 canvasPerUnit() const;
  Bounds computeBounds() const;
  glm::vec2 pointerInUnits(glm::vec2 screenPoint) const;
  glm::vec2 calculateOffset(glm::vec2 delta) const;
  void setContentAnchoredPosition(glm::vec2 position);

  Rect viewBounds_;
  Rect contentBounds_;
  Rect prevViewBounds_;
  Rect prevContentBounds_;
  glm::vec2 prevPosition_{0.0f};
  glm::vec2 pointerStart_{0.0f};
  glm::vec2 contentStart_{0.0f};
  PointerEvent lastEvent_;
  bool dragging_ = false;
  bool scrolling_ = false;
};

}  // namespace habitaro
