/*
 * Formats a pointer event as one line of text for logs.
 */
#include "platform/ui/pointer_event.h"

#include <cstdio>

namespace habitaro {

namespace {

// %g gives at most six significant digits and drops trailing zeros, so 10.0f prints as 10; two
// such numbers fit the buffer.
std::string vec(glm::vec2 v) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "(%g, %g)", static_cast<double>(v.x),
                static_cast<double>(v.y));
  return buffer;
}

}  // namespace

std::string describe(const PointerEvent& event) {
  return "pointer " + std::to_string(event.pointerId) + " position " + vec(event.position) +
         " delta " + vec(event.delta) + " press " + vec(event.pressPosition);
}

}  // namespace habitaro
