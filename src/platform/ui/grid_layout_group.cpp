#include "platform/ui/grid_layout_group.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

void GridLayoutGroup::layoutNow() {
  std::vector<RectTransform*>& cells = cells_;
  cells.clear();
  const GameObject& group = gameObject();
  for (std::size_t i = 0; i < group.childCount(); ++i) {
    GameObject& child = group.child(i);
    if (!child.activeSelf()) continue;
    if (auto* rect = rectTransformOf(child)) cells.push_back(rect);
  }

  const int columns = std::max(1, constraintCount);
  for (std::size_t i = 0; i < cells.size(); ++i) {
    RectTransform& cell = *cells[i];
    const auto column = static_cast<float>(static_cast<int>(i) % columns);
    const auto row = static_cast<float>(static_cast<int>(i) / columns);
    cell.anchorMin = glm::vec2(0.0f, 1.0f);
    cell.anchorMax = glm::vec2(0.0f, 1.0f);
    cell.sizeDelta = cellSize;
    const float left = paddingLeft + column * (cellSize.x + spacing.x);
    const float top = paddingTop + row * (cellSize.y + spacing.y);
    cell.anchoredPosition = {left + cellSize.x * cell.pivot.x,
                             -(top + cellSize.y * (1.0f - cell.pivot.y))};
  }

  RectTransform* own = group.getComponent<RectTransform>();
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
}

}  // namespace habitaro
