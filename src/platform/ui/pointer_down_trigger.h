#pragma once

#include "platform/component.h"
#include "platform/ui/ui_event.h"

namespace habitaro {

// Calls onPointerDown in the frame the pointer (see primaryPointer) goes down on this object's
// graphic: when the top-most widget under it (EventSystem::hitTest) is this object or one of its
// descendants. A press on something drawn over it, or one that began elsewhere and moved onto
// it, does not count. The press still goes on to the event system as usual.
class PointerDownTrigger : public Component {
 public:
  UiEvent<> onPointerDown;

  void update() override;
  void remapRefs(const EntityRemap& remap) override { onPointerDown.remapRefs(remap); }
};

}  // namespace habitaro
