#include "platform/ui/grid_layout_group.h"

#include <functional>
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

// The rows the grid names for an area hold every child a rect test finds in it, with cells cut by
// the area's edges at both ends, for areas anywhere from above the first row to below the last.
TEST_F(GridTest, ChildrenMeetingHoldsEveryChildTheAreaOverlaps) {
  struct Case {
    glm::vec2 cell;
    glm::vec2 spacing;
    int columns;
  };
  for (const Case c : {Case{{100, 50}, {10, 20}, 2}, Case{{90, 37.5f}, {0, 0}, 3},
                       Case{{60, 13.3f}, {4, 0.7f}, 1}, Case{{100, 40}, {0, -10}, 2}}) {
    while (rect->gameObject().childCount() > 0)
      scene.destroyImmediate(rect->gameObject().child(0));
    for (int i = 0; i < 41; ++i)
      addCell(i);
    grid->cellSize = c.cell;
    grid->spacing = c.spacing;
    grid->constraintCount = c.columns;
    grid->layoutNow();
    const RectFrame own = rect->frame();
    const float height = rect->size().y;
    for (float scrolled = -60.0f; scrolled < height + 60.0f; scrolled += 7.3f) {
      // A window 123 high whose top lies `scrolled` below the group's top edge.
      const Rect area{{own.local.min.x - 5.0f, own.local.max.y - scrolled - 123.0f},
                      {own.local.max.x, own.local.max.y - scrolled}};
      SCOPED_TRACE(testing::Message() << "cell " << c.cell.y << " spacing " << c.spacing.y
                                      << " scrolled " << scrolled);
      const auto range = grid->childrenMeeting(area, own.local);
      ASSERT_TRUE(range.has_value());
      for (std::size_t i = 0; i < rect->gameObject().childCount(); ++i) {
        const Rect cell = rect->gameObject().child(i).getComponent<RectTransform>()->canvasRect();
        const Rect local{cell.min - own.origin, cell.max - own.origin};
        if (local.overlaps(area)) {
          EXPECT_GE(i, range->first);
          EXPECT_LT(i, range->last);
        }
      }
      EXPECT_LE(range->last - range->first, static_cast<std::size_t>(c.columns) * 16);
    }
  }
}

// Where the last layout does not tell where every child is, the grid says so.
TEST_F(GridTest, ChildrenMeetingIsUnknownWhenAChildIsNotWhereTheLayoutPutIt) {
  struct Case {
    std::string change;
    bool laidOutAgain;  // the grid lays the change out before it is asked
    std::function<void(RectTransform&)> apply;
  };
  const Case cases[] = {
      {"a child added since", false, [](RectTransform&) {}},
      {"a child inactive", true, [](RectTransform& cell) { cell.gameObject().setActive(false); }},
      {"a child scaled", true,
       [](RectTransform& cell) {
         cell.gameObject().transform().setLocalScale({2, 2, 1});
       }},
  };
  const Rect area{{-1000.0f, -1000.0f}, {1000.0f, 1000.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    while (rect->gameObject().childCount() > 0)
      scene.destroyImmediate(rect->gameObject().child(0));
    for (int i = 0; i < 4; ++i)
      addCell(i);
    grid->layoutNow();
    ASSERT_TRUE(grid->childrenMeeting(area, rect->frame().local).has_value());
    RectTransform& changed = addCell(4);
    if (c.laidOutAgain) {
      c.apply(changed);
      grid->layoutNow();
    }
    EXPECT_FALSE(grid->childrenMeeting(area, rect->frame().local).has_value());
  }
}

// The layout pass skips its walk while nothing changed; every change it depends on is laid out
// by the next pass all the same.
TEST_F(GridTest, EachFramesPassLaysOutWhatChangedSinceTheLast) {
  struct Case {
    std::string change;
    std::function<void()> apply;
    int cellOfTheLast;  // where the last child is after the pass
    float height;       // the group's height after the pass
  };
  // Four children: two rows of 50 with 20 between them and padding 7 + 3.
  const Case cases[] = {
      {"nothing", [] {}, 3, 130.0f},
      {"a child added", [this] { addCell(4); }, 4, 200.0f},
      {"a child destroyed", [this] { scene.destroyImmediate(rect->gameObject().child(0)); }, 2,
       130.0f},
      {"a child switched off", [this] { rect->gameObject().child(0).setActive(false); }, 2, 130.0f},
      {"a child moved first", [this] { rect->gameObject().child(3).setSiblingIndex(0); }, 3,
       130.0f},
      {"a child moved out", [this] { rect->gameObject().child(0).setParent(canvasObject); }, 2,
       130.0f},
      {"one column", [this] { grid->constraintCount = 1; }, 3, 270.0f},
      {"taller cells", [this] { grid->cellSize.y = 60.0f; }, 3, 150.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    while (rect->gameObject().childCount() > 0)
      scene.destroyImmediate(rect->gameObject().child(0));
    grid->constraintCount = 2;
    grid->cellSize = {100.0f, 50.0f};
    for (int i = 0; i < 4; ++i)
      addCell(i);
    scene.runFrame();
    c.apply();
    scene.runFrame();
    GameObject& group = rect->gameObject();
    const RectTransform& last = *group.child(group.childCount() - 1).getComponent<RectTransform>();
    const int columns = grid->constraintCount;
    const float left = 5.0f + static_cast<float>(c.cellOfTheLast % columns) * 110.0f;
    const float top =
        7.0f + static_cast<float>(c.cellOfTheLast / columns) * (grid->cellSize.y + 20.0f);
    EXPECT_EQ(last.anchoredPosition, glm::vec2(left + 50.0f, -(top + grid->cellSize.y * 0.5f)));
    EXPECT_EQ(rect->size().y, c.height);
  }
}

TEST_F(GridTest, ARowItNamedIsPlacedAgainWhenSomethingElseMovedAChild) {
  for (int i = 0; i < 4; ++i)
    addCell(i);
  scene.runFrame();
  RectTransform& first = *rect->gameObject().child(0).getComponent<RectTransform>();
  const glm::vec2 placed = first.anchoredPosition;
  first.anchoredPosition += glm::vec2(300.0f, 0.0f);
  first.sizeDelta = {7.0f, 7.0f};
  // Seen by a renderer (the grid names the rows it looked at), the row is laid out again.
  ASSERT_TRUE(grid->childrenMeeting(Rect{{0.0f, -60.0f}, {500.0f, 0.0f}}, rect->frame().local));
  scene.runFrame();
  EXPECT_EQ(first.anchoredPosition, placed);
  EXPECT_EQ(first.sizeDelta, grid->cellSize);
}

}  // namespace
}  // namespace habitaro
