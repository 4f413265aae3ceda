#pragma once

// GLB files whose node trees stress the scene rather than the GPU: every mesh one red unlit
// triangle (covering the middle of a camera at (0, 0, -3) looking at the origin), so the cost is in
// the objects, not the pixels.

#include <cstdint>
#include <vector>

namespace habitaro::testing {

// `depth` nodes, each the only child of the one before; the last one shows the triangle.
std::vector<std::uint8_t> makeDeepChainModel(int depth);

// A root node with `meshes` children, each showing a triangle of its own (a mesh per node, as a
// model exported without merging has).
std::vector<std::uint8_t> makeManyMeshModel(int meshes);

}  // namespace habitaro::testing
