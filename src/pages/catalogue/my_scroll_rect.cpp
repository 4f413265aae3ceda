/*
 * Records each drag callback's event and name before passing it to the platform's ScrollRect, so
 * both are current while the base handler runs. Nothing here clears them, so hasPointer stays true
 * after a drag has ended.
 */
#include "pages/catalogue/my_scroll_rect.h"

#include "platform/scene.h"

namespace habitaro {

void MyScrollRect::record(const PointerEvent& event, const char* name) {
  pointer = event;
  calledFun = name;
}

void MyScrollRect::onInitializePotentialDrag(const PointerEvent& event) {
  record(event, "OnInitializePotentialDrag");
  ScrollRect::onInitializePotentialDrag(event);
}

void MyScrollRect::onBeginDrag(const PointerEvent& event) {
  record(event, "OnBeginDrag");
  ScrollRect::onBeginDrag(event);
}

void MyScrollRect::onDrag(const PointerEvent& event) {
  record(event, "OnDrag");
  ScrollRect::onDrag(event);
}

void MyScrollRect::onEndDrag(const PointerEvent& event) {
  record(event, "OnEndDrag");
  ScrollRect::onEndDrag(event);
}

void MyScrollRect::printPointer() {
  scene().log().info(calledFun + " ## " + describe(pointer));
}

}  // namespace habitaro
