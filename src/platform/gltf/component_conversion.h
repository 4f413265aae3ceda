#pragma once

// One accessor component as a float, the way glTF defines it: integers as they are, or, when
// normalised, divided by their type's maximum (signed ones clamped at -1).

#include <algorithm>
#include <limits>
#include <type_traits>

namespace habitaro::gltf {

template <class T>
float toFloat(T value, bool normalized) {
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<float>(value);
  } else {
    if (!normalized) return static_cast<float>(value);
    constexpr float kMax = static_cast<float>(std::numeric_limits<T>::max());
    if constexpr (std::is_signed_v<T>) return std::max(static_cast<float>(value) / kMax, -1.0f);
    return static_cast<float>(value) / kMax;
  }
}

}  // namespace habitaro::gltf
