#pragma once

namespace habitaro::icons {

// Code points of the icon font the renderer falls back to for private-use characters, as UTF-8.
inline constexpr const char* kHome = "\xEE\xA2\x8A";       // U+E88A
inline constexpr const char* kStore = "\xEE\xA3\x91";      // U+E8D1
inline constexpr const char* kFavorite = "\xEE\xA1\xBD";   // U+E87D
inline constexpr const char* kPerson = "\xEE\x9F\xBD";     // U+E7FD
inline constexpr const char* kArrowBack = "\xEE\x97\x84";  // U+E5C4
inline constexpr const char* kWeekend = "\xEE\x85\xAB";    // U+E16B

}  // namespace habitaro::icons
