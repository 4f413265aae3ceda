#pragma once

#include <cstddef>
#include <vector>

namespace habitaro {

// What a tree walk does after visiting an object.
enum class TreeWalk {
  Descend,  // go on to the object's children
  Skip,     // pass over the object's children
  Stop,     // end the walk
};

// Visits `top`, then its descendants, depth first in child order, with a stack of its own rather
// than recursion: a model's tree can be as deep as its file says, far deeper than the call stack.
// `visit(object)` returns a TreeWalk. Each object's children are looked at right after it is
// visited, so the visit may add or remove children of its own object, but not elsewhere.
// `Object` is GameObject or const GameObject.
template <class Object, class Visit>
void walkTree(Object& top, Visit&& visit) {
  std::vector<Object*> pending{&top};
  while (!pending.empty()) {
    Object* object = pending.back();
    pending.pop_back();
    const TreeWalk next = visit(*object);
    if (next == TreeWalk::Stop) return;
    if (next == TreeWalk::Skip) continue;
    for (std::size_t i = object->childCount(); i-- > 0;)
      pending.push_back(&object->child(i));
  }
}

}  // namespace habitaro
