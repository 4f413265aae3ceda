/*
 * Flattens the main scene's node graph into a list in which a parent comes before its children.
 * The walk uses an explicit stack, so deep hierarchies don't use up the call stack. Without a
 * scene the list is empty.
 */
#include "platform/gltf/scene_build_order.h"

namespace habitaro::gltf {

const SceneData* mainScene(std::span<const SceneData> scenes, int defaultScene) {
  if (scenes.empty()) return nullptr;
  const bool validDefault =
      defaultScene >= 0 && static_cast<std::size_t>(defaultScene) < scenes.size();
  // A default of -1, or of 5 among 2 scenes, falls back to the first.
  return &scenes[validDefault ? static_cast<std::size_t>(defaultScene) : 0];
}

std::vector<NodeToBuild> mainSceneBuildOrder(std::span<const SceneData> scenes, int defaultScene,
                                             std::span<const NodeData> nodes) {
  std::vector<NodeToBuild> order;
  const SceneData* scene = mainScene(scenes, defaultScene);
  if (!scene) return order;
  auto inRange = [&](int node) {
    return node >= 0 && static_cast<std::size_t>(node) < nodes.size();
  };
  // A stack, so the first root and the first child come out first.
  std::vector<NodeToBuild> pending;
  for (auto root = scene->nodes.rbegin(); root != scene->nodes.rend(); ++root) {
    if (inRange(*root))
      pending.push_back({static_cast<std::size_t>(*root), NodeToBuild::kModelRoot});
  }
  std::vector<bool> built(nodes.size(), false);
  while (!pending.empty()) {
    const NodeToBuild next = pending.back();
    pending.pop_back();
    // Checked on popping, since a node can be pending twice: with roots 0 and 1, and 1 also a
    // child of 0, node 1 is built below 0 and its root entry is skipped here.
    if (built[next.node]) continue;
    built[next.node] = true;
    order.push_back(next);
    const std::vector<int>& children = nodes[next.node].children;
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
      if (inRange(*child)) pending.push_back({static_cast<std::size_t>(*child), next.node});
    }
  }
  return order;
}

}  // namespace habitaro::gltf
