#include "platform/ui/grid_layout_group.h"

#include <string>

#include <gtest/gtest.h>

#include "ui_test_scene.h"

namespace habitaro {
namespace {

// A group hanging from the top-left corner of the canvas, 500 wide, with 2 columns of 100x50
// cells, spacing (10, 20) and padding left 5, top 7, bottom 3.
class GridTest : public ui_test::UiTest {
 protected:
  GridTest() {
    rect = &scene.createObject("Content", canvasObject).addComponent<RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.0f, 1.0f};
    rect->sizeDelta = {500.0f, 999.0f};
    grid = &rect->gameObject().addComponent<GridLayoutGroup>();
    grid->cellSize = {100.0f, 50.0f};
    grid->spacing = {10.0f, 20.0f};
    grid->paddingLeft = 5.0f;
    grid->paddingTop = 7.0f;
    grid->paddingBottom = 3.0f;
  }

  RectTransform& addCell(int index) {
    auto& cell = scene.createObject("cell " + std::to_string(index), &rect->gameObject())
                     .addComponent<RectTransform>();
    cell.sizeDelta = {1.0f, 1.0f};  // the grid decides
    return cell;
  }

  RectTransform* rect = nullptr;
  GridLayoutGroup* grid = nullptr;
};

TEST_F(GridTest, CellsFillRowsFromTheUpperLeftAndTheHeightFollowsTheRows) {
  struct Case {
    int cells;
    float height;  // 7 + 3 + rows * 50 + (rows - 1) * 20
  };
  const float top = 1920.0f;
  for (const Case c : {Case{0, 10}, Case{1, 60}, Case{3, 130}, Case{4, 130}, Case{5, 200}}) {
    SCOPED_TRACE(c.cells);
    while (rect->gameObject().childCount() > 0)
      scene.destroyImmediate(rect->gameObject().child(0));
    for (int i = 0; i < c.cells; ++i)
      addCell(i);
    grid->layoutNow();

    EXPECT_FLOAT_EQ(rect->size().y, c.height);
    EXPECT_FLOAT_EQ(rect->canvasRect().max.y, top);
    for (int i = 0; i < c.cells; ++i) {
      SCOPED_TRACE(i);
      const Rect cell = rect->gameObject()
                            .child(static_cast<std::size_t>(i))
                            .getComponent<RectTransform>()
                            ->canvasRect();
      const float left = 5.0f + static_cast<float>(i % 2) * 110.0f;
      const float cellTop = top - 7.0f - static_cast<float>(i / 2) * 70.0f;
      EXPECT_FLOAT_EQ(cell.min.x, left);
      EXPECT_FLOAT_EQ(cell.max.x, left + 100.0f);
      EXPECT_FLOAT_EQ(cell.max.y, cellTop);
      EXPECT_FLOAT_EQ(cell.min.y, cellTop - 50.0f);
    }
  }
}

TEST_F(GridTest, InactiveChildrenTakeNoCell) {
  addCell(0);
  addCell(1).gameObject().setActive(false);
  RectTransform& third = addCell(2);
  grid->layoutNow();
  EXPECT_FLOAT_EQ(third.canvasRect().min.x, 115.0f);
  EXPECT_FLOAT_EQ(rect->size().y, 60.0f);
}

TEST_F(GridTest, TopEdgeStaysWhateverThePivot) {
  rect->pivot = {0.5f, 0.5f};
  rect->anchoredPosition = {250.0f, -500.0f};  // top edge at 1920 - 500 + 999 / 2
  const float topBefore = rect->canvasRect().max.y;
  for (int i = 0; i < 3; ++i)
    addCell(i);
  scene.runFrame();  // the layout pass runs it too
  EXPECT_FLOAT_EQ(rect->size().y, 130.0f);
  EXPECT_FLOAT_EQ(rect->canvasRect().max.y, topBefore);

  grid->fitContentHeight = false;
  rect->sizeDelta.y = 40.0f;
  scene.runFrame();
  EXPECT_FLOAT_EQ(rect->size().y, 40.0f);
}

TEST_F(GridTest, WidthFollowsTheFirstRowWithItsLeftEdgeKept) {
  grid->fitContentWidth = true;
  grid->constraintCount = 3;
  rect->pivot = {0.5f, 0.5f};
  const float leftBefore = rect->canvasRect().min.x;
  // Padding left 5, cells 100 wide, 10 apart: n cells make 5 + 100 n + 10 (n - 1); a fourth cell
  // starts the second row and adds nothing.
  const float widths[] = {5.0f, 105.0f, 215.0f, 325.0f, 325.0f};
  for (int n = 0; n <= 4; ++n) {
    if (n > 0) addCell(n - 1);
    grid->layoutNow();
    EXPECT_FLOAT_EQ(rect->size().x, widths[n]) << n << " cells";
    EXPECT_FLOAT_EQ(rect->canvasRect().min.x, leftBefore) << n << " cells";
  }
}

}  // namespace
}  // namespace habitaro
