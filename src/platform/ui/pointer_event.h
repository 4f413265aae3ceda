#pragma once

#include <string>

#include <glm/vec2.hpp>

namespace habitaro {

// One pointer callback's data, in screen pixels (origin bottom-left, y up). `delta` is the
// movement since the previous event of the same press; `pressPosition` is where it went down.
// The mouse is pointer -1; touches carry their finger id.
struct PointerEvent {
  int pointerId = 0;
  glm::vec2 position{0.0f};
  glm::vec2 delta{0.0f};
  glm::vec2 pressPosition{0.0f};
};

inline constexpr int kMousePointerId = -1;

// A one-line description for logs: "pointer 0 position (10, 20) delta (0, -5) press (10, 25)".
std::string describe(const PointerEvent& event);

}  // namespace habitaro
