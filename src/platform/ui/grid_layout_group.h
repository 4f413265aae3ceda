#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/component.h"
#include "platform/ui/rect.h"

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
// that must read the positions in the same frame. The pass skips the walk over every child while
// nothing it depends on changed since the last one: its own settings and size, and its children
// (GameObject::childrenVersion reports any child added, removed, moved, switched on or off, or
// scaled or turned). Then only the children of the rows the grid last named through
// childrenMeeting (those a renderer or a hit test looked at) are placed again, so a field a child's
// rect got from elsewhere is set right wherever it can be seen; a long list costs what its
// visible rows cost.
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
  void layout() override;

  // Child indices [first, last).
  struct ChildRange {
    std::size_t first = 0;
    std::size_t last = 0;
  };
  // The children whose cells, as the last layout placed them, can overlap `area`; `ownRect` is
  // the group's rect now, both in the group's local units. Every child outside the range lies
  // wholly outside `area` (the range may hold a row more at either end). nullopt when the last
  // layout cannot tell: not every child took a cell as it is (inactive, without a rect, scaled or
  // turned about z), or the children have changed in number since.
  std::optional<ChildRange> childrenMeeting(const Rect& area, const Rect& ownRect) const;

 private:
  // What the last whole layout was worked out from; the pass skips its walk while all of it holds.
  struct Inputs {
    std::uint64_t childrenVersion = 0;
    std::size_t childCount = 0;
    glm::vec2 cellSize{0.0f};
    glm::vec2 spacing{0.0f};
    glm::vec4 padding{0.0f};
    int constraintCount = 0;
    bool fitContentHeight = false;
    bool fitContentWidth = false;
    glm::vec2 ownSize{0.0f};  // as the layout left it
    bool operator==(const Inputs&) const = default;
  };
  std::optional<Inputs> currentInputs() const;
  // Gives the child of cell `index` its cell.
  void place(RectTransform& cell, std::size_t index) const;

  // What the last layout placed, for childrenMeeting.
  struct Placed {
    bool everyChildACell = false;
    std::size_t childCount = 0;
    float cellHeight = 0.0f;
    float rowPitch = 0.0f;
    float paddingTop = 0.0f;
    int columns = 1;
  };

  Placed placed_;
  std::optional<Inputs> laidOutFrom_;
  // The children childrenMeeting named since the last layout pass.
  mutable std::optional<ChildRange> named_;
  std::vector<RectTransform*> cells_;  // only during layoutNow; kept to reuse its memory
};

}  // namespace habitaro
