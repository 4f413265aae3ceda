#pragma once

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/ui/color.h"
#include "platform/ui/grid_layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace habitaro {

// Keeps a sideways row of pictures readable however many it holds: a lone picture sits in the
// middle of the row, several start at `peekPadding` with the next one peeking in, and the dots
// under them (one a picture, shown only for two or more) mark the picture in view in `current`.
// Runs after every update, so the layout pass of the frame places what it decided.
class PictureRowPager : public Component {
 public:
  Ref<ScrollRect> row;
  Ref<GridLayoutGroup> grid;
  Ref<RectTransform> dots;
  float peekPadding = 40.0f;
  float dotSize = 16.0f;
  float dotGap = 16.0f;
  Color current;
  Color other;

  // The picture in view, from 0; 0 for an empty row.
  int shownIndex() const;

  void lateUpdate() override;
  void remapRefs(const EntityRemap& remap) override;

 private:
  int pictureCount() const;
  void showDots(int count, int shown);
};

}  // namespace habitaro
