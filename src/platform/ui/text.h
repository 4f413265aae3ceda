#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/ui/graphic.h"

namespace habitaro {

enum class TextAlign {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight,
};

// A UTF-8 label drawn inside its rect. Black and transparent to the pointer by default, since
// labels mostly sit on top of the button or field that should take the tap.
class Text : public Graphic {
 public:
  Text() {
    color = kColorBlack;
    raycastTarget = false;
  }

  // A label lays out at most this many characters of its text, followed by an ellipsis.
  static constexpr std::size_t kMaxShownCharacters = 4000;
  // What a label needs of `text` to show it: all of it, or for a longer text a head that still
  // holds more than kMaxShownCharacters characters (so the label ellipsises it), cut between
  // characters. Spares copying megabytes of a hostile record into a widget.
  static std::string shownPart(std::string_view text);

  std::string text;
  float fontSize = 40.0f;  // canvas units
  TextAlign alignment = TextAlign::UpperLeft;
};

}  // namespace habitaro
