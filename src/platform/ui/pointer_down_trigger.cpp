/*
 * On a press, climbs from the top-most hit object through its parents and fires if it meets this
 * object, so a press on a descendant counts too.
 */
#include "platform/ui/pointer_down_trigger.h"

#include "platform/primary_pointer.h"
#include "platform/scene.h"
#include "platform/ui/event_system.h"

namespace habitaro {

void PointerDownTrigger::update() {
  const PrimaryPointer pointer = primaryPointer(scene().input(), scene().platform());
  if (!pointer.pressed) return;
  const EventSystem* events = EventSystem::find(scene());
  // Without an event system there is no hit test, and the press is ignored.
  if (!events) return;
  for (const GameObject* hit = events->hitTest(pointer.position); hit; hit = hit->parent()) {
    if (hit == &gameObject()) {
      onPointerDown.invoke();
      return;
    }
  }
}

}  // namespace habitaro
