#pragma once

#include <ostream>

namespace habitaro {

class GameObject;
class Scene;

// Prints the object tree: one object a line, indented by depth, with "(inactive)" for objects
// whose own flag is off and the text a text widget or input field shows.
void dumpObjectTree(const GameObject& root, std::ostream& out, int depth = 0);
void dumpScene(const Scene& scene, std::ostream& out);

}  // namespace habitaro
