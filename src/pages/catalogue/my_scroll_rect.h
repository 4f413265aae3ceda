#pragma once

#include <string>

#include "platform/ui/pointer_event.h"
#include "platform/ui/scroll_rect.h"

namespace habitaro {

// The feed's scroll view: the platform's scroll view that remembers the latest drag callback, so
// that the recycling list can hand a running drag over to the content after shifting it.
class MyScrollRect : public ScrollRect {
 public:
  // The event of the most recent drag callback, and that callback's name ("OnBeginDrag",
  // "OnDrag", "OnEndDrag" or "OnInitializePotentialDrag"; empty until the first one).
  PointerEvent pointer;
  std::string calledFun;

  void onInitializePotentialDrag(const PointerEvent& event) override;
  void onBeginDrag(const PointerEvent& event) override;
  void onDrag(const PointerEvent& event) override;
  void onEndDrag(const PointerEvent& event) override;

  // True once any drag callback has been recorded.
  bool hasPointer() const { return !calledFun.empty(); }
  // Logs "<calledFun> ## <event>".
  void printPointer();
  void myUpdateBounds() { updateBounds(); }
  void myUpdatePrevData() { updatePrevData(); }

 private:
  void record(const PointerEvent& event, const char* name);
};

}  // namespace habitaro
