/*
 * Maps the file's primitive modes to the drawn ones and rewrites index lists to match. drawnMode
 * and toList must agree on every mode, or indices would be grouped by the wrong number of corners.
 */
#include "platform/gltf/primitive_topology.h"

namespace habitaro::gltf {

PrimitiveMode drawnMode(FileMode mode) {
  switch (mode) {
    case FileMode::Points:
      return PrimitiveMode::Points;
    case FileMode::Lines:
    case FileMode::LineLoop:
    case FileMode::LineStrip:
      return PrimitiveMode::Lines;
    default:
      return PrimitiveMode::Triangles;
  }
}

void toList(FileMode mode, std::vector<std::uint32_t>& indices) {
  const std::size_t n = indices.size();
  std::vector<std::uint32_t> list;
  switch (mode) {
    case FileMode::Points:
      return;
    case FileMode::Lines:
      // Drops an unpaired last index: 7 become 6.
      indices.resize(n - n % 2);
      return;
    case FileMode::Triangles:
      indices.resize(n - n % 3);
      return;
    case FileMode::LineStrip:
    case FileMode::LineLoop:
      if (n < 2) {
        indices.clear();
        return;
      }
      list.reserve(n * 2);
      // Written as `i + 1 < n` because `n - 1` would wrap for an empty list.
      for (std::size_t i = 0; i + 1 < n; ++i) {
        list.push_back(indices[i]);
        list.push_back(indices[i + 1]);
      }
      // Closes the loop: 0 1 2 gives 0 1, 1 2, 2 0. With two points the closing line would repeat
      // the first.
      if (mode == FileMode::LineLoop && n > 2) {
        list.push_back(indices[n - 1]);
        list.push_back(indices[0]);
      }
      break;
    case FileMode::TriangleStrip:
      if (n >= 3) list.reserve((n - 2) * 3);
      for (std::size_t i = 0; i + 2 < n; ++i) {
        // Every other triangle of a strip turns the other way; swapping its first two corners
        // keeps the winding of the first.
        const bool odd = i % 2 == 1;
        // Strip 0 1 2 3 gives 0 1 2, then 2 1 3.
        list.push_back(indices[odd ? i + 1 : i]);
        list.push_back(indices[odd ? i : i + 1]);
        list.push_back(indices[i + 2]);
      }
      break;
    case FileMode::TriangleFan:
      if (n >= 3) list.reserve((n - 2) * 3);
      // Every triangle shares the first corner: 0 1 2 3 gives 0 1 2, then 0 2 3.
      for (std::size_t i = 1; i + 1 < n; ++i) {
        list.push_back(indices[0]);
        list.push_back(indices[i]);
        list.push_back(indices[i + 1]);
      }
      break;
  }
  indices = std::move(list);
}

}  // namespace habitaro::gltf
