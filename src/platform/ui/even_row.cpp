/*
 * Divides the parent's width among the active entries that have a RectTransform, through anchors
 * alone, so the shares follow the parent when it is resized.
 */
#include "platform/ui/even_row.h"

#include "platform/ui/rect_transform.h"

namespace habitaro {

void EvenRow::layout() {
  std::vector<RectTransform*> shown;
  for (const Ref<GameObject>& entry : entries) {
    if (!entry || !entry->activeInHierarchy()) continue;
    if (auto* rect = entry->getComponent<RectTransform>()) shown.push_back(rect);
  }
  const float share = shown.empty() ? 0.0f : 1.0f / static_cast<float>(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    RectTransform& rect = *shown[i];
    const float from = static_cast<float>(i) * share;
    // With four entries shown the share is 0.25 and the third spans 0.5 to 0.75; zero size and
    // offset put its edges on the anchors.
    rect.anchorMin.x = from;
    rect.anchorMax.x = from + share;
    rect.sizeDelta.x = 0.0f;
    rect.anchoredPosition.x = 0.0f;
  }
}

void EvenRow::remapRefs(const EntityRemap& remap) {
  for (Ref<GameObject>& entry : entries)
    entry.remap(remap);
}

}  // namespace habitaro
