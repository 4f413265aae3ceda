#pragma once

namespace habitaro::icons {

// Code points of the icon font the renderer falls back to for private-use characters, as UTF-8.
inline constexpr const char* kHome = "\xEE\xA2\x8A";          // U+E88A
inline constexpr const char* kStore = "\xEE\xA3\x91";         // U+E8D1
inline constexpr const char* kFavorite = "\xEE\xA1\xBD";      // U+E87D
inline constexpr const char* kPerson = "\xEE\x9F\xBD";        // U+E7FD
inline constexpr const char* kArrowBack = "\xEE\x97\x84";     // U+E5C4
inline constexpr const char* kWeekend = "\xEE\x85\xAB";       // U+E16B
inline constexpr const char* kHotel = "\xEE\x94\xBA";         // U+E53A, a bed
inline constexpr const char* kChildCare = "\xEE\xAD\x81";     // U+EB41
inline constexpr const char* kKitchen = "\xEE\xAD\x87";       // U+EB47
inline constexpr const char* kCategory = "\xEE\x95\xB4";      // U+E574
inline constexpr const char* kChevronRight = "\xEE\x97\x8C";  // U+E5CC
inline constexpr const char* kSearch = "\xEE\xA2\xB6";        // U+E8B6
inline constexpr const char* kSettings = "\xEE\xA2\xB8";      // U+E8B8
inline constexpr const char* kExitToApp = "\xEE\xA1\xB9";     // U+E879
inline constexpr const char* kEmail = "\xEE\x82\xBE";         // U+E0BE
inline constexpr const char* kCall = "\xEE\x82\xB0";          // U+E0B0
inline constexpr const char* kExpandMore = "\xEE\x97\x8F";    // U+E5CF
inline constexpr const char* kCheck = "\xEE\x97\x8A";         // U+E5CA
inline constexpr const char* kViewInAr = "\xEE\xA7\xBE";      // U+E9FE
inline constexpr const char* kAdd = "\xEE\x85\x85";           // U+E145
inline constexpr const char* kMinus = "\xEE\x85\x9B";         // U+E15B
inline constexpr const char* kDelete = "\xEE\xA1\xB2";        // U+E872
inline constexpr const char* kRestartAlt = "\xEF\x81\x93";    // U+F053
inline constexpr const char* kRotateLeft = "\xEE\x90\x99";    // U+E419
inline constexpr const char* kRotateRight = "\xEE\x90\x9A";   // U+E41A
inline constexpr const char* kSmartphone = "\xEE\x8C\xAC";    // U+E32C

// Every icon above with the name the font gives it, so that texts holding icons can be printed
// for a reader (scene dumps) instead of as glyphs no terminal font has. A new icon goes here too.
struct NamedIcon {
  const char* utf8;
  const char* name;
};
inline constexpr NamedIcon kNamed[] = {
    {kHome, "home"},
    {kStore, "store"},
    {kFavorite, "favorite"},
    {kPerson, "person"},
    {kArrowBack, "arrow_back"},
    {kWeekend, "weekend"},
    {kHotel, "hotel"},
    {kChildCare, "child_care"},
    {kKitchen, "kitchen"},
    {kCategory, "category"},
    {kChevronRight, "chevron_right"},
    {kSearch, "search"},
    {kSettings, "settings"},
    {kExitToApp, "exit_to_app"},
    {kEmail, "email"},
    {kCall, "call"},
    {kExpandMore, "expand_more"},
    {kCheck, "check"},
    {kViewInAr, "view_in_ar"},
    {kAdd, "add"},
    {kMinus, "remove"},
    {kDelete, "delete"},
    {kRestartAlt, "restart_alt"},
    {kRotateLeft, "rotate_left"},
    {kRotateRight, "rotate_right"},
    {kSmartphone, "smartphone"},
};

}  // namespace habitaro::icons
