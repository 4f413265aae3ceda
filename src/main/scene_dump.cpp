#include "main/scene_dump.h"

#include <nlohmann/json.hpp>

#include "platform/scene.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"

namespace habitaro {
namespace {

// Texts come from outside (records, typing): never let a broken byte sequence stop the dump.
std::string quoted(const std::string& text) {
  return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

void dumpObjectTree(const GameObject& root, std::ostream& out, int depth) {
  out << std::string(static_cast<std::size_t>(depth) * 2, ' ') << root.name();
  if (!root.activeSelf()) out << " (inactive)";
  if (const auto* field = root.getComponent<InputField>()) {
    out << " input=" << quoted(field->text());
  } else if (const auto* text = root.getComponent<Text>()) {
    out << " text=" << quoted(text->text);
  }
  out << '\n';
  for (std::size_t i = 0; i < root.childCount(); ++i) {
    dumpObjectTree(root.child(i), out, depth + 1);
  }
}

void dumpScene(const Scene& scene, std::ostream& out) {
  for (std::size_t i = 0; i < scene.rootCount(); ++i)
    dumpObjectTree(scene.root(i), out);
}

}  // namespace habitaro
