#pragma once

#include <functional>

#include "platform/game_object.h"
#include "platform/tree_walk.h"

namespace habitaro {

// Calls `visit` for `root` and each of its descendants, depth first in child order, skipping
// every object that is not active in the hierarchy (and so everything below it).
inline void forEachActiveObject(const GameObject& root,
                                const std::function<void(const GameObject&)>& visit) {
  walkTree(root, [&](const GameObject& object) {
    if (!object.activeInHierarchy()) return TreeWalk::Skip;
    visit(object);
    return TreeWalk::Descend;
  });
}

}  // namespace habitaro
