#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/glm.hpp>

namespace habitaro {

// Outlines of horizontal surfaces: (x, z) corners of a simple polygon, in either winding.
// "Counter-clockwise" below is in (x, z) as written (x to the right, z upwards), the order
// room files give.

// Twice the outline's signed area: positive when its corners run counter-clockwise.
float twiceSignedArea(std::span<const glm::vec2> outline);

// Triangles (index triples into `outline`, counter-clockwise) covering a simple polygon, by ear
// clipping; empty for fewer than three corners or no area.
std::vector<std::uint32_t> triangulateOutline(const std::vector<glm::vec2>& outline);

// The outline's corners turned counter-clockwise if they were not, with its triangles as
// indices into those corners; both empty when it cannot be covered.
struct TriangulatedOutline {
  std::vector<glm::vec2> corners;
  std::vector<std::uint32_t> triangles;
};
TriangulatedOutline triangulateCounterClockwise(const std::vector<glm::vec2>& outline);

}  // namespace habitaro
