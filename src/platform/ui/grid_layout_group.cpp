#include "platform/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/game_object.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

void GridLayoutGroup::layoutNow() {
  std::vector<RectTransform*>& cells = cells_;
  cells.clear();
  const GameObject& group = gameObject();
  bool everyChildACell = true;
  for (std::size_t i = 0; i < group.childCount(); ++i) {
    GameObject& child = group.child(i);
    RectTransform* rect = child.activeSelf() ? rectTransformOf(child) : nullptr;
    if (!rect) {
      everyChildACell = false;
      continue;
    }
    cells.push_back(rect);
    const Transform& transform = child.transform();
    if (transform.localScale().x != 1.0f || transform.localScale().y != 1.0f ||
        transform.localRotation().z != 0.0f) {
      everyChildACell = false;
    }
  }

  const int columns = std::max(1, constraintCount);
  placed_ = Placed{everyChildACell,        group.childCount(), cellSize.y,
                   cellSize.y + spacing.y, paddingTop,         columns};
  for (std::size_t i = 0; i < cells.size(); ++i)
    place(*cells[i], i);

  RectTransform* own = group.getComponent<RectTransform>();
  laidOutFrom_.reset();
  if (!own) return;
  const int cellCount = static_cast<int>(cells.size());
  if (fitContentHeight) {
    const int rows = (cellCount + columns - 1) / columns;
    const float height = paddingTop + paddingBottom + static_cast<float>(rows) * cellSize.y +
                         static_cast<float>(std::max(0, rows - 1)) * spacing.y;
    const float before = own->size().y;
    if (height != before) {
      own->setHeight(height);
      // The top edge sits (1 - pivot) * height above the pivot point: move the pivot point by
      // the same amount the other way.
      own->anchoredPosition.y -= (1.0f - own->pivot.y) * (height - before);
    }
  }
  if (fitContentWidth) {
    const int used = std::min(cellCount, columns);
    const float width = paddingLeft + paddingRight + static_cast<float>(used) * cellSize.x +
                        static_cast<float>(std::max(0, used - 1)) * spacing.x;
    const float before = own->size().x;
    if (width != before) {
      own->setWidth(width);
      // The left edge sits pivot * width left of the pivot point.
      own->anchoredPosition.x += own->pivot.x * (width - before);
    }
  }
  // Only a grid whose every child takes its cell as it is can place a few of them alone.
  if (everyChildACell) laidOutFrom_ = currentInputs();
}

void GridLayoutGroup::place(RectTransform& cell, std::size_t index) const {
  const int columns = std::max(1, constraintCount);
  const auto column = static_cast<float>(static_cast<int>(index) % columns);
  const auto row = static_cast<float>(static_cast<int>(index) / columns);
  cell.anchorMin = glm::vec2(0.0f, 1.0f);
  cell.anchorMax = glm::vec2(0.0f, 1.0f);
  cell.sizeDelta = cellSize;
  const float left = paddingLeft + column * (cellSize.x + spacing.x);
  const float top = paddingTop + row * (cellSize.y + spacing.y);
  cell.anchoredPosition = {left + cellSize.x * cell.pivot.x,
                           -(top + cellSize.y * (1.0f - cell.pivot.y))};
}

std::optional<GridLayoutGroup::Inputs> GridLayoutGroup::currentInputs() const {
  const GameObject& group = gameObject();
  const RectTransform* own = rectTransformOf(group);
  if (!own) return std::nullopt;
  return Inputs{group.childrenVersion(),
                group.childCount(),
                cellSize,
                spacing,
                glm::vec4(paddingLeft, paddingRight, paddingTop, paddingBottom),
                constraintCount,
                fitContentHeight,
                fitContentWidth,
                own->size()};
}

void GridLayoutGroup::layout() {
  const std::optional<ChildRange> named = std::exchange(named_, std::nullopt);
  if (!laidOutFrom_ || currentInputs() != laidOutFrom_) {
    layoutNow();
    return;
  }
  // Nothing the walk depends on changed: every child is in its cell, unless something set a
  // field of its rect since; the rows in view are placed again for that.
  if (!named) return;
  const GameObject& group = gameObject();
  const std::size_t last = std::min(named->last, group.childCount());
  for (std::size_t i = named->first; i < last; ++i) {
    if (RectTransform* cell = rectTransformOf(group.child(i))) place(*cell, i);
  }
}

std::optional<GridLayoutGroup::ChildRange> GridLayoutGroup::childrenMeeting(
    const Rect& area, const Rect& ownRect) const {
  const std::size_t count = gameObject().childCount();
  if (!placed_.everyChildACell || placed_.childCount != count || !(placed_.rowPitch > 0.0f) ||
      !(placed_.cellHeight >= 0.0f)) {
    return std::nullopt;
  }
  // Row r spans (top - r * pitch - cellHeight, top - r * pitch) with top the first row's top.
  const float top = ownRect.max.y - placed_.paddingTop;
  const float below = (top - placed_.cellHeight - area.max.y) / placed_.rowPitch;
  const float above = (top - area.min.y) / placed_.rowPitch;
  if (!std::isfinite(below) || !std::isfinite(above)) return std::nullopt;
  const auto columns = static_cast<std::size_t>(placed_.columns);
  const std::size_t rows = (count + columns - 1) / columns;
  const auto row = [&](float at) {
    return static_cast<std::size_t>(std::clamp(at, 0.0f, static_cast<float>(rows)));
  };
  // A row more at either end absorbs the rounding of the division.
  const std::size_t firstRow = row(std::floor(below) - 1.0f);
  const std::size_t lastRow = std::max(firstRow, row(std::ceil(above) + 1.0f));
  const ChildRange range{std::min(count, firstRow * columns), std::min(count, lastRow * columns)};
  named_ =
      named_ ? ChildRange{std::min(named_->first, range.first), std::max(named_->last, range.last)}
             : range;
  return range;
}

}  // namespace habitaro
