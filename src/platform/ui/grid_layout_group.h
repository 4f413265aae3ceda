#pragma once

#include <vector>

#include <glm/vec2.hpp>

#include "platform/component.h"

namespace habitaro {

class RectTransform;

// Lays the object's children out in a grid of constraintCount columns, row by row from the upper
// left corner inside the padding. Every child gets the cell size and is anchored to the group's
// upper left corner; its own pivot is kept. Children that are inactive (their own flag) or have
// no RectTransform take no cell.
//
// With fitContentHeight the group's own height follows its rows:
// paddingTop + paddingBottom + rows * cellSize.y + (rows - 1) * spacing.y, with its top edge kept
// where it is. With fitContentWidth its width follows the columns in use (a single row that
// scrolls sideways): paddingLeft + paddingRight + n * cellSize.x + (n - 1) * spacing.x with n the
// number of cells in the first row, its left edge kept where it is.
//
// Runs in the layout pass before every frame is drawn, and at once through layoutNow() for code
// that must read the positions in the same frame.
class GridLayoutGroup : public Component {
 public:
  glm::vec2 cellSize{100.0f, 100.0f};
  glm::vec2 spacing{0.0f};
  float paddingLeft = 0.0f;
  float paddingRight = 0.0f;
  float paddingTop = 0.0f;
  float paddingBottom = 0.0f;
  int constraintCount = 2;  // columns; values below 1 count as 1
  bool fitContentHeight = true;
  bool fitContentWidth = false;

  void layoutNow();
  void layout() override { layoutNow(); }

 private:
  std::vector<RectTransform*> cells_;  // only during layoutNow; kept to reuse its memory
};

}  // namespace habitaro
