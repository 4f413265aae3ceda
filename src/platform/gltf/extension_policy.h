#pragma once

// What the loader does with each glTF extension, in one table that the loader, the app's logs
// and the model tool all read:
// - Drawn: read, and what it says shows on screen.
// - ReadIgnored: accepted (also when a file requires it), but the picture is drawn without it:
//   the model shows as the file's core data describes it.
// - Unknown: every extension not in the table. A file that merely uses one loads without it; a
//   file that requires one is refused, naming it.
//
// A model that uses an extension it is not drawn with says so once in the log
// ("sofa.glb is drawn without KHR_materials_sheen").

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace habitaro::gltf {

enum class ExtensionSupport { Drawn, ReadIgnored, Unknown };

struct ExtensionPolicyEntry {
  std::string_view name;
  ExtensionSupport support;
  // What becomes of the extension's data, for the model tool and the README.
  std::string_view effect;
};

// Every extension the loader knows, in the order the README lists them.
std::span<const ExtensionPolicyEntry> extensionPolicy();
ExtensionSupport extensionSupport(std::string_view name);
// "drawn" or "dropped"; with what becomes of it when the table says.
std::string extensionVerdict(std::string_view name);

// The extensions of `used` that the model is drawn without, in the file's order.
std::vector<std::string> extensionsDrawnWithout(const std::vector<std::string>& used);
// The log line for one of them: "`model` is drawn without `extension`".
std::string drawnWithoutLine(std::string_view model, std::string_view extension);

}  // namespace habitaro::gltf
