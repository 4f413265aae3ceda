#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace habitaro {

// The room types an article is listed under, as the backend's room queries name them, in the
// order of the feed's filter chips and of the store page's room tabs.
inline constexpr std::size_t kRoomTypeCount = 5;

inline std::array<std::string, kRoomTypeCount> roomTypeKeys() {
  return {"LivingRoom", "Bedroom", "Kids", "Kitchen", "other"};
}

}  // namespace habitaro
