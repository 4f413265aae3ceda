#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include <hb.h>

#include "platform/render/font_set.h"

namespace habitaro {

// A stretch of one paragraph that is shaped in one go: one direction, one script, one font.
struct TextRun {
  std::uint32_t begin = 0;  // byte offsets into the paragraph
  std::uint32_t end = 0;
  bool rightToLeft = false;
  hb_script_t script = HB_SCRIPT_COMMON;
  FontIndex font = 0;
};

struct ItemizedParagraph {
  bool rightToLeft = false;   // the paragraph's base direction
  std::vector<TextRun> runs;  // in logical (memory) order
};

// Cuts one paragraph (well-formed UTF-8 without line breaks) into runs. The directions follow a
// reduced form of the Unicode bidirectional algorithm, enough for Hebrew and Arabic among Latin:
// - letters of right-to-left scripts (Hebrew, Arabic, Syriac, Thaana, N'Ko, ...) are strong
//   right-to-left; other letters and every digit are strong left-to-right (numbers read left to
//   right in either direction);
// - combining marks take the direction of the character before them;
// - the base direction is that of the first strong character (left-to-right when there is none);
// - neutrals (spaces, punctuation, symbols) between two strong characters of the same direction
//   take it, otherwise the base direction.
// Explicit embeddings, overrides, isolates and bracket pairs are not handled. Characters of the
// Common and Inherited scripts join the script of their neighbours. Each character is drawn by
// the first font of the set that has it; punctuation and marks stay in the font before them when
// that font has them, so a run is not broken by a space its font can draw.
ItemizedParagraph itemizeParagraph(std::string_view paragraph, const FontSet& fonts);

}  // namespace habitaro
