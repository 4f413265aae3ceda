#pragma once

#include <string>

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

  std::string text;
  float fontSize = 40.0f;  // canvas units
  TextAlign alignment = TextAlign::UpperLeft;
};

}  // namespace habitaro
