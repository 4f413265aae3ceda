#pragma once

// The GLB writer and the furniture-sized test model that tests and benchmarks share.

#include <cstdint>
#include <vector>

#include "platform/gltf/glb_writer.h"

namespace habitaro::testing {

using habitaro::glbOf;
using habitaro::GlbWriter;

// A furniture-sized model: `parts` rounded boxes, each a primitive of its own material, with
// normals and texture coordinates, about `triangles` triangles in all, and a base-colour PNG of
// `textureSide` pixels (none when 0) shared by the materials.
std::vector<std::uint8_t> makeFurnitureModel(int triangles, int parts, int textureSide);

}  // namespace habitaro::testing
