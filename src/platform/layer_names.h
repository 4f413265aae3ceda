#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace habitaro {

// Names of the 32 layers. Layer masks are bit sets over these indices.
class LayerNames {
 public:
  static constexpr int kCount = 32;

  LayerNames() {
    names_[0] = "Default";
    names_[5] = "UI";
  }
  void setName(int layer, std::string name) {
    names_.at(static_cast<std::size_t>(layer)) = std::move(name);
  }
  const std::string& name(int layer) const { return names_.at(static_cast<std::size_t>(layer)); }
  // -1 when no layer has that name.
  int layerOf(std::string_view name) const {
    for (int i = 0; i < kCount; ++i) {
      if (!names_[static_cast<std::size_t>(i)].empty() &&
          names_[static_cast<std::size_t>(i)] == name)
        return i;
    }
    return -1;
  }
  std::uint32_t maskOf(std::string_view name) const {
    const int layer = layerOf(name);
    return layer < 0 ? 0u : (1u << layer);
  }

 private:
  std::array<std::string, kCount> names_;
};

}  // namespace habitaro
