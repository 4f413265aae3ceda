#pragma once

// Which objects a model's main scene becomes, and in what order: what GltfImport builds, and
// what the model tool counts, from one walk.

#include <cstddef>
#include <span>
#include <vector>

#include "platform/gltf/gltf_model.h"

namespace habitaro::gltf {

// One node to make an object of, below the object of `parent` (kModelRoot: the model's own
// holder).
struct NodeToBuild {
  static constexpr std::size_t kModelRoot = static_cast<std::size_t>(-1);
  std::size_t node = 0;
  std::size_t parent = kModelRoot;
};

// The scene to build: the default one, else the first; null when the file has no scenes.
const SceneData* mainScene(std::span<const SceneData> scenes, int defaultScene);

// The main scene's nodes depth first from its roots, each child below the node that reached it.
// A node is built once, where it is first reached: a scene listing it twice, or two parents
// naming it as a child, add no second object (and a cycle no endless one). Indices out of range
// are left out.
std::vector<NodeToBuild> mainSceneBuildOrder(std::span<const SceneData> scenes, int defaultScene,
                                             std::span<const NodeData> nodes);

}  // namespace habitaro::gltf
