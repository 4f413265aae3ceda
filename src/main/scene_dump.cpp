#include "main/scene_dump.h"

#include <algorithm>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/scene.h"
#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "scene/icons.h"

namespace habitaro {
namespace {

// Texts come from outside (records, typing): never let a broken byte sequence stop the dump.
std::string quoted(const std::string& text) {
  // Quoting turns a line break in the text into \n, so it cannot split the object's line; the
  // replace handler substitutes invalid UTF-8 where the default would throw.
  return nlohmann::json(readableText(text))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool isPrivateUse(char32_t codePoint) {
  return (codePoint >= 0xE000 && codePoint <= 0xF8FF) ||
         (codePoint >= 0xF0000 && codePoint <= 0x10FFFF);
}

std::string iconLabel(std::string_view utf8, char32_t codePoint) {
  // Names are matched on the encoded bytes; the code point serves only the fallback label, at most
  // 15 characters for U+10FFFF.
  for (const auto& icon : icons::kNamed) {
    if (utf8 == icon.utf8) return std::string("[icon:") + icon.name + "]";
  }
  char label[24];
  std::snprintf(label, sizeof label, "[icon:U+%04X]", static_cast<unsigned>(codePoint));
  return label;
}

}  // namespace

std::string readableText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Only whole three- and four-byte sequences can be private-use characters; every other byte,
    // broken ones included, is copied for the quoting to deal with.
    const std::size_t length =
        lead >= 0xF0 && lead <= 0xF4 ? 4 : (lead >= 0xE0 && lead < 0xF0 ? 3 : 1);
    bool whole = length > 1 && i + length <= text.size();
    // Keeps the lead byte's payload bits; each following byte adds six. EE 80 80 gives 0xE, then
    // 0x380, then 0xE000, the first private-use character.
    char32_t codePoint = length == 4 ? lead & 0x07u : lead & 0x0Fu;
    for (std::size_t k = 1; whole && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      whole = (next & 0xC0u) == 0x80u;
      codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    if (whole && isPrivateUse(codePoint)) {
      out += iconLabel(text.substr(i, length), codePoint);
      i += length;
    } else {
      // Advances one byte even in a whole sequence: its continuation bytes count as length 1 and
      // are copied in turn.
      out += text[i++];
    }
  }
  return out;
}

namespace {

// Past this depth the indentation stays put and the line says its depth instead: a model's tree
// can be tens of thousands of levels deep, and indenting each line by its depth would make the
// dump grow with the square of that.
constexpr int kDeepestIndent = 64;

void dumpLine(const GameObject& object, std::ostream& out, int depth) {
  out << std::string(static_cast<std::size_t>(std::min(depth, kDeepestIndent)) * 2, ' ');
  if (depth > kDeepestIndent) out << "[depth " << depth << "] ";
  out << object.name();
  if (!object.activeSelf()) out << " (inactive)";
  if (const auto* field = object.getComponent<InputField>()) {
    out << " input=" << quoted(field->text());
  } else if (const auto* text = object.getComponent<Text>()) {
    out << " text=" << quoted(text->text);
  }
  out << '\n';
}

}  // namespace

void dumpObjectTree(const GameObject& root, std::ostream& out, int depth) {
  // Depth first in child order, with a stack of its own: trees can be deeper than the call stack.
  std::vector<std::pair<const GameObject*, int>> pending{{&root, depth}};
  while (!pending.empty()) {
    const auto [object, level] = pending.back();
    pending.pop_back();
    dumpLine(*object, out, level);
    for (std::size_t i = object->childCount(); i-- > 0;)
      pending.emplace_back(&object->child(i), level + 1);
  }
}

void dumpScene(const Scene& scene, std::ostream& out) {
  for (std::size_t i = 0; i < scene.rootCount(); ++i)
    dumpObjectTree(scene.root(i), out);
}

}  // namespace habitaro
