/*
 * Answers what the loader does with a named glTF extension from a single constant table, kPolicy.
 * Both the support level and the wording of the verdict come from the same lookup, find(), so a
 * decision and its message cannot disagree. A name without an entry counts as Unknown. The parser
 * refuses a required extension on that answer, and extensionsDrawnWithout() filters a file's used
 * extensions by it.
 */
#include "platform/gltf/extension_policy.h"

#include <algorithm>
#include <array>

namespace habitaro::gltf {
namespace {

using enum ExtensionSupport;

// Keep the array size equal to the number of entries. Too small a size does not compile, but too
// large a one adds an entry with an empty name whose support is Drawn, the enum's first value.
constexpr std::array<ExtensionPolicyEntry, 17> kPolicy{{
    {"KHR_draco_mesh_compression", Drawn, "decoded into the meshes"},
    {"EXT_meshopt_compression", Drawn, "decoded into the buffer views"},
    {"KHR_mesh_quantization", Drawn, "decoded into the meshes"},
    {"KHR_texture_transform", Drawn, "applied to the texture coordinates"},
    {"KHR_materials_emissive_strength", Drawn, "multiplies the emissive factor"},
    {"KHR_materials_unlit", Drawn, "drawn without lighting"},
    {"EXT_texture_webp", Drawn, "WebP pictures decoded"},
    {"KHR_texture_basisu", Drawn,
     "ETC1S pictures transcoded to ETC2 blocks; a UASTC picture is left out"},
    {"EXT_mesh_gpu_instancing", Drawn, "every instance drawn, in one call per part"},
    {"KHR_materials_variants", Drawn, "the variants can be chosen in the viewer and the room"},
    {"KHR_lights_punctual", ReadIgnored,
     "its lights are listed; the studio and the room light the model"},
    {"KHR_materials_transmission", Drawn,
     "light through the surface shows what is behind it, refracted and blurred by roughness"},
    {"KHR_materials_volume", Drawn, "thick glass tinted by its attenuation over its thickness"},
    {"KHR_materials_ior", Drawn, "the index of refraction sets the reflection and the refraction"},
    {"KHR_materials_clearcoat", Drawn, "a clear lacquer layer over the base material"},
    {"KHR_materials_sheen", Drawn, "a fabric's sheen at grazing angles"},
    {"KHR_materials_specular", Drawn, "the strength and colour of the non-metal reflection"},
}};

// The pointer refers to the constant table, so it stays valid for the whole run; nullptr means the
// name is not listed. Names must match exactly, case included.
const ExtensionPolicyEntry* find(std::string_view name) {
  const auto found =
      std::find_if(kPolicy.begin(), kPolicy.end(),
                   [&](const ExtensionPolicyEntry& entry) { return entry.name == name; });
  return found == kPolicy.end() ? nullptr : &*found;
}

}  // namespace

std::span<const ExtensionPolicyEntry> extensionPolicy() {
  return kPolicy;
}

ExtensionSupport extensionSupport(std::string_view name) {
  const ExtensionPolicyEntry* entry = find(name);
  return entry ? entry->support : Unknown;
}

std::string extensionVerdict(std::string_view name) {
  const ExtensionPolicyEntry* entry = find(name);
  if (!entry) return "dropped (not known to the loader)";
  // ReadIgnored reads as "dropped" here, the same word an unlisted extension gets; the effect text
  // in brackets tells them apart.
  const std::string verdict = entry->support == Drawn ? "drawn" : "dropped";
  return verdict + " (" + std::string(entry->effect) + ")";
}

std::vector<std::string> extensionsDrawnWithout(const std::vector<std::string>& used) {
  std::vector<std::string> without;
  for (const std::string& name : used) {
    if (extensionSupport(name) == Drawn) continue;
    // A name the file lists twice is reported once, at its first place. The linear search suits
    // the short lists files carry.
    if (std::find(without.begin(), without.end(), name) == without.end()) without.push_back(name);
  }
  return without;
}

std::string drawnWithoutLine(std::string_view model, std::string_view extension) {
  return std::string(model) + " is drawn without " + std::string(extension);
}

}  // namespace habitaro::gltf
