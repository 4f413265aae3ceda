/*
 * Centres a lone picture in its row, pads a longer row and keeps a strip of dots in step with the
 * scroll position. Each lateUpdate counts the active pictures, sets the grid's side padding, works
 * out the index in view and passes both numbers to showDots. Nothing is cached between frames, so
 * pictures may come and go freely.
 */
#include "scene/picture_row_pager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/scene.h"
#include "platform/ui/image.h"

namespace habitaro {

// Counts active children only, so hidden objects under the grid get no dot and don't shift the
// count.
int PictureRowPager::pictureCount() const {
  const GridLayoutGroup* layout = grid.get();
  if (!layout) return 0;
  const GameObject& content = layout->gameObject();
  int count = 0;
  for (std::size_t i = 0; i < content.childCount(); ++i) {
    if (content.child(i).activeSelf()) ++count;
  }
  return count;
}

int PictureRowPager::shownIndex() const {
  const ScrollRect* view = row.get();
  const GridLayoutGroup* layout = grid.get();
  const int count = pictureCount();
  if (!view || !view->content || !layout || count == 0) return 0;
  const float pitch = layout->cellSize.x + layout->spacing.x;
  if (pitch <= 0.0f) return 0;
  // The content moves left as the row scrolls on, so its x is negated. With a pitch of 600 and an
  // x of -950 the quotient is 1.58, which rounds to index 2; the clamp covers pulling past either
  // end.
  const float scrolled = -view->content->anchoredPosition.x;
  return std::clamp(static_cast<int>(std::lround(scrolled / pitch)), 0, count - 1);
}

void PictureRowPager::lateUpdate() {
  GridLayoutGroup* layout = grid.get();
  const ScrollRect* view = row.get();
  if (!layout || !view || !view->viewport) return;
  const int count = pictureCount();
  // A 600 wide picture in a 1000 wide viewport gets 200 on both sides; one wider than the viewport
  // gets 0 rather than a negative padding.
  if (count == 1) {
    const float width = view->viewport->size().x;
    layout->paddingLeft = layout->paddingRight =
        std::max(0.0f, (width - layout->cellSize.x) * 0.5f);
  } else {
    layout->paddingLeft = layout->paddingRight = peekPadding;
  }
  showDots(count, shownIndex());
}

void PictureRowPager::showDots(int count, int shown) {
  RectTransform* holder = dots.get();
  if (!holder) return;
  GameObject& object = holder->gameObject();
  const int wanted = count > 1 ? count : 0;
  // Dots are only ever added here; surplus ones are switched off below and used again when the
  // count grows.
  while (static_cast<int>(object.childCount()) < wanted) {
    GameObject& dot = scene().createObject("Dot", &object);
    auto& rect = dot.addComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = rect.pivot = glm::vec2(0.5f);
    rect.sizeDelta = glm::vec2(dotSize);
    auto& image = dot.addComponent<Image>();
    image.cornerRadius = dotSize * 0.5f;
    image.raycastTarget = false;
  }
  // Three dots of 16 with gaps of 16 span 80, so their centres fall at -32, 0 and 32 around the
  // holder's middle.
  const float span =
      static_cast<float>(wanted) * dotSize + static_cast<float>(std::max(wanted - 1, 0)) * dotGap;
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    GameObject& dot = object.child(i);
    const int index = static_cast<int>(i);
    dot.setActive(index < wanted);
    if (index >= wanted) continue;
    dot.getComponent<RectTransform>()->anchoredPosition.x =
        -span * 0.5f + dotSize * 0.5f + static_cast<float>(index) * (dotSize + dotGap);
    dot.getComponent<Image>()->color = index == shown ? current : other;
  }
}

void PictureRowPager::remapRefs(const EntityRemap& remap) {
  row.remap(remap);
  grid.remap(remap);
  dots.remap(remap);
}

}  // namespace habitaro
