#pragma once

#include <cstdint>
#include <functional>

#include <glm/vec2.hpp>

#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/routine.h"
#include "platform/ui/rect_transform.h"

namespace habitaro {

class MyScrollRect;

// A recycling list on a grid's content object: shows an array of any length while keeping at
// most ViewNumber rows of items alive. Near the bottom of what is built it builds the next row
// and destroys the top one; near the top it rebuilds the row above and destroys the bottom one.
// Every removal shifts the content by one row so that the view stays still, and hands a running
// finger drag over to the shifted content. Items come from the owner's OnFill callback, named
// "o <index>", as children of this object in ascending index order.
//
// Rows are aligned on multiples of WorkingBatch from index 0, so only the array's last row can be
// short. The live window is always whole consecutive rows: the items from
// windowStart() = max(0, contentIndex rounded up to a whole row - ViewNumber * WorkingBatch) to
// contentIndex - 1. Building at the bottom builds the next row, short or not; the removal that
// follows takes the first row, which is never the short one. Building at the top builds the whole
// row above the window; the removal that follows takes the last row whatever its length, and
// contentIndex becomes that row's first index. InitView builds as many rows as fit in the window,
// the short row included, so an array that fits is built whole and never recycled. Every entry is
// thus reachable, and no entry is ever built twice or skipped.
//
// Layout needs: a grid whose rows hold WorkingBatch cells, items of the cell height, this rect
// anchored at the top of the viewport with a height that follows the rows; the scroll view's
// viewport must be set. The recycling step runs in lateUpdate; the component is created after
// the scroll view, so it runs after the scroll view's own motion of the frame.
class InifinitScrollContentManager : public Component {
 public:
  using FillCallback = std::function<GameObject*(std::int32_t index, GameObject& parent)>;

  Ref<MyScrollRect> scrollrect;
  Ref<RectTransform> rect;
  std::int32_t WorkingBatch = 2;
  std::int32_t BatchSizeMultiplier = 3;
  std::int32_t ViewNumber = 8;
  // Builds the item of `index` as a child of `parent` and returns it (null: nothing was built,
  // and the step stops there).
  FillCallback OnFill;
  std::function<void()> OnLoadingOn;
  std::function<void()> OnLoadingOff;
  std::int32_t contentSize = 0;
  // One past the last item alive: the next index to build at the bottom.
  std::int32_t contentIndex = 0;
  glm::vec2 MyScrollValues{0.0f, 1.0f};
  float UpLimit = 0.98f;
  float DownLimit = 0.02f;
  float LoadingBarDuration = 0.3f;

  void start() override;
  void lateUpdate() override;

  // Restarts the list for an array of `contentSize` entries; the owner destroys the previous
  // items first.
  void InitView(std::int32_t size);
  // Forgets the window after the owner destroyed every item, so that nothing is rebuilt from the
  // old array until the next InitView.
  void forgetItems();

  void CreateNewObjDown();
  void CreateNewObjUp();
  void removeObjUp();
  void removeObjDown();
  // Moves the content by `direction` * (grid spacing + addedHeight) with the scroll view
  // disabled, then hands a running drag over to the moved content.
  void updateScrollValue2(float addedHeight, glm::vec2 direction);
  Routine slideDownFor(float duration);
  // Loading overlay on for LoadingBarDuration seconds.
  Routine LoadingBar();

  // First index of the live window.
  std::int32_t windowStart() const;

  void remapRefs(const EntityRemap& remap) override;

 private:
  RectTransform* contentRect();
  // The height of the first item alive, by which a removed row moves the content; there is one.
  float firstItemHeight();
  void place(GameObject& item, std::int32_t index);
  bool fingerOnScreen();
};

}  // namespace habitaro
