/*
 * Builds the ordered list of open fonts and picks one for a character. A font's position in the
 * list is its FontIndex, so the main font must be added before the fallbacks. A fallback that is
 * left out moves the later ones down by one index.
 */
#include "platform/render/font_set.h"

#include <string>
#include <system_error>

namespace habitaro {

FontSet::FontSet(const FontSettings& settings) {
  std::string tried;
  for (const auto& file : settings.mainFont) {
    std::error_code error;
    // The error_code overload reports an unreadable path as not a file instead of throwing, so the
    // next candidate still gets its turn.
    if (!std::filesystem::is_regular_file(file, error)) {
      tried += (tried.empty() ? "" : ", ") + file.string();
      continue;
    }
    try {
      faces_.push_back(std::make_unique<FontFace>(library_, file));
      break;
    } catch (const FontError& failure) {
      tried += (tried.empty() ? "" : ", ") + std::string(failure.what());
    }
  }
  if (faces_.empty()) throw FontError("no main font found (tried " + tried + ")");
  for (const auto& file : settings.fallbackFonts) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) continue;
    try {
      faces_.push_back(std::make_unique<FontFace>(library_, file));
    } catch (const FontError&) {
      // A damaged fallback only costs the characters it would have drawn.
    }
  }
}

FontIndex FontSet::fontFor(char32_t character) const {
  for (std::size_t i = 0; i < faces_.size(); ++i) {
    if (faces_[i]->hasCharacter(character)) return static_cast<FontIndex>(i);
  }
  // Index 0 exists because the constructor throws when no main font opened.
  return 0;
}

}  // namespace habitaro
