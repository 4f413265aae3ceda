#pragma once

#include <string>
#include <string_view>

namespace habitaro {

class GameObject;
class Scene;

// Resolves a scenario path: names separated by '/'; the first name is searched in the whole
// scene, each further name among the descendants of the object found so far, depth first in
// child order; "#N" takes the N-th child. The first match wins; inactive objects count.
// Returns null and sets `error` when nothing matches.
GameObject* resolveObjectPath(Scene& scene, std::string_view path, std::string* error);

// Depth-first search below `root` (not `root` itself), in child order.
GameObject* findDescendant(GameObject& root, std::string_view name);

}  // namespace habitaro
