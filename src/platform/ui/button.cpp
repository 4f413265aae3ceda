/*
 * Invokes onClick on a press, provided the control is responsive.
 */
#include "platform/ui/button.h"

namespace habitaro {

void Button::press() {
  if (responsive()) onClick.invoke();
}

}  // namespace habitaro
