#pragma once

// glTF primitive modes to the three the renderer draws: strips and fans become triangle lists
// (winding kept), line strips and loops become line lists.

#include <cstdint>
#include <vector>

#include "platform/gltf/gltf_model.h"

namespace habitaro::gltf {

enum class FileMode : int {
  Points = 0,
  Lines = 1,
  LineLoop = 2,
  LineStrip = 3,
  Triangles = 4,
  TriangleStrip = 5,
  TriangleFan = 6,
};

PrimitiveMode drawnMode(FileMode mode);
// Rewrites `indices` (as the file orders them) into a list of the drawn mode; incomplete trailing
// lines or triangles are dropped.
void toList(FileMode mode, std::vector<std::uint32_t>& indices);

}  // namespace habitaro::gltf
