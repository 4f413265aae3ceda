#include "platform/ar/plane_outline.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace habitaro {
namespace {

float cross(glm::vec2 a, glm::vec2 b) {
  return a.x * b.y - a.y * b.x;
}

// Whether p lies inside or on the triangle abc (counter-clockwise).
bool inTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c) {
  return cross(b - a, p - a) >= 0.0f && cross(c - b, p - b) >= 0.0f && cross(a - c, p - c) >= 0.0f;
}

}  // namespace

float twiceSignedArea(std::span<const glm::vec2> outline) {
  float sum = 0.0f;
  for (std::size_t i = 0; i < outline.size(); ++i)
    sum += cross(outline[i], outline[(i + 1) % outline.size()]);
  return sum;
}

std::vector<std::uint32_t> triangulateOutline(const std::vector<glm::vec2>& outline) {
  std::vector<std::uint32_t> triangles;
  const float area = twiceSignedArea(outline);
  if (outline.size() < 3 || !(std::abs(area) > 0.0f)) return triangles;
  std::vector<std::uint32_t> open(outline.size());
  std::iota(open.begin(), open.end(), 0u);
  if (area < 0.0f) std::reverse(open.begin(), open.end());

  // Cut off one ear at a time: a convex corner whose triangle holds no other corner.
  std::size_t i = 0;
  std::size_t sinceLastCut = 0;
  while (open.size() > 3) {
    const std::size_t n = open.size();
    const std::uint32_t a = open[(i + n - 1) % n];
    const std::uint32_t b = open[i % n];
    const std::uint32_t c = open[(i + 1) % n];
    bool ear = cross(outline[b] - outline[a], outline[c] - outline[b]) > 0.0f;
    for (std::size_t k = 0; ear && k < n; ++k) {
      const std::uint32_t other = open[k];
      if (other == a || other == b || other == c) continue;
      if (outline[other] == outline[a] || outline[other] == outline[b] ||
          outline[other] == outline[c])
        continue;
      ear = !inTriangle(outline[other], outline[a], outline[b], outline[c]);
    }
    // A corner on a straight run, or an outline that touches itself, leaves no ear after a
    // whole round: cut the corner anyway so that the rest still gets covered.
    if (ear || sinceLastCut > n) {
      if (cross(outline[b] - outline[a], outline[c] - outline[b]) > 0.0f)
        triangles.insert(triangles.end(), {a, b, c});
      open.erase(open.begin() + static_cast<std::ptrdiff_t>(i % n));
      sinceLastCut = 0;
      i = i % open.size();
    } else {
      i = (i + 1) % n;
      ++sinceLastCut;
    }
  }
  triangles.insert(triangles.end(), {open[0], open[1], open[2]});
  return triangles;
}

TriangulatedOutline triangulateCounterClockwise(const std::vector<glm::vec2>& outline) {
  TriangulatedOutline result;
  result.triangles = triangulateOutline(outline);
  if (result.triangles.empty()) return result;
  result.corners = outline;
  if (twiceSignedArea(outline) < 0.0f) {
    std::reverse(result.corners.begin(), result.corners.end());
    const auto last = static_cast<std::uint32_t>(outline.size() - 1);
    for (std::uint32_t& index : result.triangles)
      index = last - index;
  }
  return result;
}

}  // namespace habitaro
