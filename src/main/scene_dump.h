#pragma once

#include <ostream>
#include <string>
#include <string_view>

namespace habitaro {

class GameObject;
class Scene;

// Prints the object tree: one object a line, indented by depth, with "(inactive)" for objects
// whose own flag is off and the text a text widget or input field shows (icons by name).
void dumpObjectTree(const GameObject& root, std::ostream& out, int depth = 0);
void dumpScene(const Scene& scene, std::ostream& out);

// The text with every private-use character (an icon of the icon font) written as "[icon:NAME]",
// or "[icon:U+XXXX]" for one without a name; everything else as it is.
std::string readableText(std::string_view text);

}  // namespace habitaro
