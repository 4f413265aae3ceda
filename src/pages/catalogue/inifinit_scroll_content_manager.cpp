/*
 * Slides a window of item rows over a longer array, storing only its end, contentIndex;
 * windowStart derives the other end from it. InitView builds the first rows and starts a short
 * automatic slide, and lateUpdate then pairs a build at one end with a removal at the other. The
 * order in a pair matters: CreateNewObjUp works out the window from contentIndex before
 * removeObjDown lowers it.
 */
#include "pages/catalogue/inifinit_scroll_content_manager.h"

#include <algorithm>
#include <string>

#include "pages/catalogue/my_scroll_rect.h"
#include "platform/scene.h"
#include "platform/ui/grid_layout_group.h"

namespace habitaro {
namespace {

// With a batch of 2, index 5 gives (5 + 1) / 2 * 2 = 6, and index 6 stays 6. A batch of zero or
// less returns the index unchanged, which also avoids dividing by zero.
std::int32_t roundUpToRow(std::int32_t index, std::int32_t batch) {
  return batch <= 0 ? index : (index + batch - 1) / batch * batch;
}

}  // namespace

void InifinitScrollContentManager::start() {
  contentRect();
}

RectTransform* InifinitScrollContentManager::contentRect() {
  if (!rect) rect = gameObject().getComponent<RectTransform>();
  return rect.get();
}

// With 2 items per row and 8 rows, contentIndex 21 rounds up to 22 and the window starts at 22 -
// 16 = 6. Up to contentIndex 16 the result is 0.
std::int32_t InifinitScrollContentManager::windowStart() const {
  if (WorkingBatch <= 0) return 0;
  return std::max(0, roundUpToRow(contentIndex, WorkingBatch) - ViewNumber * WorkingBatch);
}

void InifinitScrollContentManager::InitView(std::int32_t size) {
  if (RectTransform* content = contentRect()) content->anchoredPosition = glm::vec2(0.0f);
  contentSize = std::max(0, size);
  contentIndex = 0;
  // Five entries at 2 per row give 6 / 2 = 3 rows, the last with a single item; a hundred entries
  // are capped at ViewNumber.
  const std::int32_t rows =
      WorkingBatch <= 0
          ? 0
          : std::min(ViewNumber, roundUpToRow(contentSize, WorkingBatch) / WorkingBatch);
  for (std::int32_t row = 0; row < rows; ++row)
    CreateNewObjDown();
  startRoutine(slideDownFor(2.0f));
}

void InifinitScrollContentManager::forgetItems() {
  contentSize = 0;
  contentIndex = 0;
}

float InifinitScrollContentManager::firstItemHeight() {
  const auto* item = gameObject().child(0).getComponent<RectTransform>();
  return item ? item->size().y : 0.0f;
}

void InifinitScrollContentManager::place(GameObject& item, std::int32_t index) {
  item.setName("o " + std::to_string(index));
}

void InifinitScrollContentManager::CreateNewObjDown() {
  if (WorkingBatch <= 0 || !OnFill) return;
  // contentIndex moves on only after an item was built, so an index for which OnFill returned null
  // is tried again by the next call.
  for (std::int32_t built = 0; built < WorkingBatch && contentIndex < contentSize; ++built) {
    GameObject* item = OnFill(contentIndex, gameObject());
    if (!item) return;
    place(*item, contentIndex);
    ++contentIndex;
  }
}

void InifinitScrollContentManager::CreateNewObjUp() {
  if (WorkingBatch <= 0 || !OnFill) return;
  // If the window starts at 6 with 2 items per row, item 5 is built and put in front, then item 4,
  // which leaves the children in the order 4, 5, 6. contentIndex is not touched here.
  const std::int32_t first = windowStart();
  if (first <= 0) return;
  // The row above, from its last item to its first, each put in front.
  for (std::int32_t index = first - 1; index >= first - WorkingBatch; --index) {
    GameObject* item = OnFill(index, gameObject());
    if (!item) return;
    place(*item, index);
    item->setSiblingIndex(0);
  }
}

void InifinitScrollContentManager::removeObjUp() {
  GameObject& content = gameObject();
  if (content.childCount() == 0) return;
  // The shift has to come before the loop, because firstItemHeight measures child 0, which the
  // loop destroys.
  updateScrollValue2(firstItemHeight(), glm::vec2(0.0f, -1.0f));
  for (std::int32_t i = 0; i < WorkingBatch && content.childCount() > 0; ++i) {
    scene().destroyImmediate(content.child(0));
  }
}

void InifinitScrollContentManager::removeObjDown() {
  GameObject& content = gameObject();
  if (content.childCount() == 0 || WorkingBatch <= 0) return;
  updateScrollValue2(firstItemHeight(), glm::vec2(0.0f, 1.0f));
  // The last row: whole, or the array's short last row.
  const std::int32_t lastRowStart = (contentIndex - 1) / WorkingBatch * WorkingBatch;
  for (std::int32_t index = contentIndex - 1; index >= lastRowStart && content.childCount() > 0;
       --index) {
    scene().destroyImmediate(content.child(content.childCount() - 1));
  }
  contentIndex = lastRowStart;
}

bool InifinitScrollContentManager::fingerOnScreen() {
  Input& input = scene().input();
  if (input.touchCount() > 0) return true;
  return scene().platform() == PlatformFlavour::Editor && input.mouseButton();
}

void InifinitScrollContentManager::updateScrollValue2(float addedHeight, glm::vec2 direction) {
  MyScrollRect* view = scrollrect.get();
  if (view) view->setEnabled(false);
  const auto* grid = gameObject().getComponent<GridLayoutGroup>();
  const float spacing = grid ? grid->spacing.y : 0.0f;
  if (RectTransform* content = contentRect()) {
    content->anchoredPosition += direction * (spacing + addedHeight);
  }
  if (!view) return;
  view->setEnabled(true);
  if (view->hasPointer()) {
    // A copy is needed because onBeginDrag assigns its argument to view->pointer. The recorded
    // event outlives its drag, so when no finger is down the drag begun here is ended at once.
    const PointerEvent event = view->pointer;
    view->onBeginDrag(event);
    if (!fingerOnScreen()) view->onEndDrag(event);
  }
}

void InifinitScrollContentManager::lateUpdate() {
  MyScrollRect* view = scrollrect.get();
  RectTransform* content = contentRect();
  if (!view || !content) return;
  if (scene().input().keyDown(Key::S)) view->velocity = glm::vec2(0.0f, 1000.0f);

  const RectTransform* viewport =
      view->viewport ? view->viewport.get() : view->gameObject().getComponent<RectTransform>();
  const float a = content->anchoredPosition.y;
  const float H = content->size().y;
  const float V = viewport ? viewport->size().y : 0.0f;
  // The value is 1 at the top and 0 at the bottom, so d below equals a / (H - V). With H 1000, V
  // 600 and a 396, d is 396 / 400 = 0.99, which passes UpLimit at 0.98 and builds downwards.
  const float y = 1.0f - a / (H - V);
  MyScrollValues = glm::vec2(0.0f, y);
  const float d = 1.0f - y;  // NaN compares false both ways: no step runs

  if (d >= UpLimit) {
    // Up to BatchSizeMultiplier rows are exchanged in one frame without measuring d again. The
    // bounds are tested before each exchange, so the loop stops building and removing once the
    // array's end is reached.
    for (std::int32_t i = 0; i < BatchSizeMultiplier; ++i) {
      if (contentIndex < contentSize) {
        CreateNewObjDown();
        removeObjUp();
      }
    }
  }
  if (d <= DownLimit) {
    for (std::int32_t i = 0; i < BatchSizeMultiplier; ++i) {
      if (windowStart() > 0) {
        CreateNewObjUp();
        removeObjDown();
      }
    }
  }
}

Routine InifinitScrollContentManager::slideDownFor(float duration) {
  // The velocity is set once and the loop only adds up frame times; when they reach the duration,
  // the velocity is zeroed, whatever it has become by then.
  if (scrollrect) scrollrect->velocity = glm::vec2(0.0f, 1200.0f);
  float counter = 0.0f;
  while (counter < duration) {
    counter += static_cast<float>(scene().time().deltaTime);
    co_await nextFrame();
  }
  if (scrollrect) scrollrect->velocity = glm::vec2(0.0f);
}

Routine InifinitScrollContentManager::LoadingBar() {
  if (OnLoadingOn) OnLoadingOn();
  float counter = 0.0f;
  while (counter < LoadingBarDuration) {
    counter += static_cast<float>(scene().time().deltaTime);
    co_await nextFrame();
  }
  if (OnLoadingOff) OnLoadingOff();
}

void InifinitScrollContentManager::remapRefs(const EntityRemap& remap) {
  scrollrect.remap(remap);
  rect.remap(remap);
}

}  // namespace habitaro
