#pragma once

#include <functional>

#include "platform/game_object.h"

namespace habitaro {

// Calls `visit` for `root` and each of its descendants, depth first in child order, skipping
// every object that is not active in the hierarchy (and so everything below it).
inline void forEachActiveObject(const GameObject& root,
                                const std::function<void(const GameObject&)>& visit) {
  if (!root.activeInHierarchy()) return;
  visit(root);
  for (std::size_t i = 0; i < root.childCount(); ++i)
    forEachActiveObject(root.child(i), visit);
}

}  // namespace habitaro
