#include <gmock/gmock.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pages/catalogue/inifinit_scroll_content_manager.h"
#include "pages/catalogue/my_scroll_rect.h"
#include "platform/scene.h"
#include "platform/ui/grid_layout_group.h"

namespace habitaro {
namespace {

constexpr glm::vec2 kCell(500.0f, 600.0f);
constexpr float kSpacing = 20.0f;
constexpr float kRow = kCell.y + kSpacing;

// A scroll view 1000 x 1400 whose content is a two-column grid carrying the list; the fill
// callback builds plain cells and counts how often each index was built.
class RecyclingListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = std::make_unique<Scene>();
    builds.clear();
    buildOrder.clear();
    GameObject& viewObject = scene->createObject("view");
    auto& viewRect = viewObject.addComponent<RectTransform>();
    viewRect.anchorMin = viewRect.anchorMax = glm::vec2(0.5f);
    viewRect.sizeDelta = glm::vec2(1000.0f, 1400.0f);
    GameObject& contentObject = scene->createObject("content", &viewObject);
    content = &contentObject.addComponent<RectTransform>();
    content->anchorMin = glm::vec2(0.0f, 1.0f);
    content->anchorMax = glm::vec2(1.0f, 1.0f);
    content->pivot = glm::vec2(0.5f, 1.0f);
    content->sizeDelta = glm::vec2(0.0f);
    view = &viewObject.addComponent<MyScrollRect>();
    view->content = content;
    view->viewport = viewRect;
    grid = &contentObject.addComponent<GridLayoutGroup>();
    grid->cellSize = kCell;
    grid->spacing = glm::vec2(kSpacing);
    grid->constraintCount = 2;
    list = &contentObject.addComponent<InifinitScrollContentManager>();
    list->scrollrect = view;
    list->OnFill = [this](std::int32_t index, GameObject& parent) {
      GameObject& item = scene->createObject("cell", &parent);
      item.addComponent<RectTransform>().sizeDelta = kCell;
      ++builds[index];
      buildOrder.push_back(index);
      return &item;
    };
    scene->runFrame();
  }

  void initView(int size) {
    list->InitView(size);
    grid->layoutNow();
  }
  GameObject& contentObject() { return content->gameObject(); }
  std::vector<std::string> names() {
    std::vector<std::string> found;
    for (std::size_t i = 0; i < contentObject().childCount(); ++i) {
      found.push_back(contentObject().child(i).name());
    }
    return found;
  }
  static std::vector<std::string> namesOf(int first, int end) {
    std::vector<std::string> expected;
    for (int i = first; i < end; ++i)
      expected.push_back("o " + std::to_string(i));
    return expected;
  }
  // The window invariant: whole rows from windowStart to contentIndex, in order, at most 16.
  void expectWindow() {
    const int first = list->windowStart();
    ASSERT_EQ(names(), namesOf(first, list->contentIndex));
    ASSERT_LE(contentObject().childCount(), 16u);
    ASSERT_EQ(first % list->WorkingBatch, 0);
  }
  float scrollRange() { return content->size().y - 1400.0f; }
  // One frame with the content held at its bottom (or top) end, as a finger keeps it there.
  void frameAtBottom() {
    content->anchoredPosition.y = scrollRange();
    view->stopMovement();
    scene->runFrame();
  }
  void frameAtTop() {
    content->anchoredPosition.y = 0.0f;
    view->stopMovement();
    scene->runFrame();
  }

  std::unique_ptr<Scene> scene;
  RectTransform* content = nullptr;
  MyScrollRect* view = nullptr;
  GridLayoutGroup* grid = nullptr;
  InifinitScrollContentManager* list = nullptr;
  std::map<int, int> builds;
  std::vector<int> buildOrder;
};

// Lengths around the window (16) and the row (2), partial last rows included: a pass to the
// bottom and back reaches every entry exactly once each way, the window holds whole rows in order
// after every frame, and coming back restores the first window.
TEST_F(RecyclingListTest, EveryLengthReachesEachEntryOncePerPass) {
  for (int size : {0, 1, 2, 3, 5, 12, 15, 16, 17, 18, 31, 33, 40, 41, 101}) {
    SCOPED_TRACE("length " + std::to_string(size));
    SetUp();  // a fresh scene each time
    initView(size);
    ASSERT_NO_FATAL_FAILURE(expectWindow());
    const std::vector<std::string> firstWindow = names();
    ASSERT_EQ(static_cast<int>(firstWindow.size()), std::min(size, 16));

    for (int frame = 0; frame < 200 && list->contentIndex < size; ++frame) {
      frameAtBottom();
      ASSERT_NO_FATAL_FAILURE(expectWindow());
    }
    frameAtBottom();  // at the end nothing more is built
    ASSERT_EQ(list->contentIndex, size);
    for (int i = 0; i < size; ++i)
      ASSERT_EQ(builds[i], 1) << "index " << i << " going down";

    const int bottomStart = list->windowStart();
    builds.clear();
    for (int frame = 0; frame < 200 && list->windowStart() > 0; ++frame) {
      frameAtTop();
      ASSERT_NO_FATAL_FAILURE(expectWindow());
    }
    frameAtTop();
    EXPECT_EQ(names(), firstWindow);
    for (int i = 0; i < size; ++i) {
      ASSERT_EQ(builds[i], i < bottomStart ? 1 : 0) << "index " << i << " going up";
    }
  }
}

TEST_F(RecyclingListTest, FortyEntriesRecycleThreeRowsAFrame) {
  initView(40);
  EXPECT_EQ(names(), namesOf(0, 16));
  EXPECT_EQ(list->contentIndex, 16);

  content->anchoredPosition.y = scrollRange();
  view->stopMovement();
  const float before = content->anchoredPosition.y;
  buildOrder.clear();
  scene->runFrame();
  EXPECT_EQ(names(), namesOf(6, 22));
  EXPECT_EQ(list->contentIndex, 22);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, before - 3 * kRow);
  EXPECT_THAT(buildOrder, ::testing::ElementsAre(16, 17, 18, 19, 20, 21));

  buildOrder.clear();
  frameAtTop();
  EXPECT_THAT(buildOrder, ::testing::ElementsAre(5, 4, 3, 2, 1, 0));
  EXPECT_EQ(names(), namesOf(0, 16));
  EXPECT_EQ(list->contentIndex, 16);
}

TEST_F(RecyclingListTest, ArrayThatFitsIsBuiltWholeAndNeverRecycled) {
  initView(13);  // six full rows and a short one
  EXPECT_EQ(names(), namesOf(0, 13));
  buildOrder.clear();
  for (int i = 0; i < 5; ++i)
    frameAtBottom();
  for (int i = 0; i < 5; ++i)
    frameAtTop();
  EXPECT_TRUE(buildOrder.empty());
  EXPECT_EQ(names(), namesOf(0, 13));
}

TEST_F(RecyclingListTest, ShortLastRowLeavesAsOneRow) {
  initView(41);
  while (list->contentIndex < 41)
    frameAtBottom();
  EXPECT_EQ(names(), namesOf(26, 41));  // seven full rows and the short one
  const float before = content->anchoredPosition.y;
  list->CreateNewObjUp();
  list->removeObjDown();
  EXPECT_EQ(names(), namesOf(24, 40));
  EXPECT_EQ(list->contentIndex, 40);
  EXPECT_FLOAT_EQ(content->anchoredPosition.y, before + kRow);
}

// After the owner destroyed the items for a new request, nothing of the old array comes back.
TEST_F(RecyclingListTest, ForgottenWindowBuildsNothing) {
  initView(60);
  for (int i = 0; i < 4; ++i)
    frameAtBottom();
  ASSERT_GT(list->windowStart(), 0);
  while (contentObject().childCount() > 0)
    scene->destroyImmediate(contentObject().child(0));
  list->forgetItems();
  buildOrder.clear();
  for (int i = 0; i < 5; ++i)
    frameAtTop();
  for (int i = 0; i < 5; ++i)
    frameAtBottom();
  EXPECT_TRUE(buildOrder.empty());
  EXPECT_EQ(contentObject().childCount(), 0u);
}

TEST_F(RecyclingListTest, BatchOfThreeKeepsWholeRows) {
  list->WorkingBatch = 3;
  grid->constraintCount = 3;
  initView(50);  // 16 full rows and a short one of 2
  EXPECT_EQ(names(), namesOf(0, 24));
  while (list->contentIndex < 50) {
    frameAtBottom();
    ASSERT_EQ(names(), namesOf(list->windowStart(), list->contentIndex));
  }
  EXPECT_EQ(names(), namesOf(27, 50));
  while (list->windowStart() > 0) {
    frameAtTop();
    ASSERT_EQ(names(), namesOf(list->windowStart(), list->contentIndex));
  }
  EXPECT_EQ(names(), namesOf(0, 24));
}

TEST_F(RecyclingListTest, ZeroBatchBuildsNothing) {
  list->WorkingBatch = 0;
  initView(10);
  frameAtBottom();
  EXPECT_EQ(contentObject().childCount(), 0u);
}

// A finger still on the screen keeps dragging the shifted content; without one the drag ends
// and a fling in progress stops.
TEST_F(RecyclingListTest, ShiftHandsARunningDragOver) {
  struct Case {
    bool fingerDown;
    bool draggingAfter;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}}) {
    SCOPED_TRACE(c.fingerDown ? "finger down" : "finger up");
    SetUp();
    initView(40);
    PointerEvent event;
    event.pointerId = 0;
    event.position = glm::vec2(500.0f, 900.0f);
    if (c.fingerDown) scene->input().touchDown(0, event.position);
    scene->runFrame();
    view->onBeginDrag(event);
    view->onDrag(event);
    view->velocity = glm::vec2(0.0f, 800.0f);
    list->CreateNewObjDown();
    list->removeObjUp();
    EXPECT_EQ(view->dragging(), c.draggingAfter);
    EXPECT_EQ(view->calledFun, c.draggingAfter ? "OnBeginDrag" : "OnEndDrag");
    EXPECT_EQ(view->velocity, glm::vec2(0.0f));
    if (c.fingerDown) scene->input().touchUp(0);
  }
}

TEST_F(RecyclingListTest, DragAfterShiftMovesFromTheShiftedPlace) {
  initView(40);
  content->anchoredPosition.y = 1000.0f;  // mid-way, away from both ends
  scene->input().touchDown(0, glm::vec2(500.0f, 900.0f));
  view->stopMovement();
  scene->runFrame();
  PointerEvent event;
  event.position = glm::vec2(500.0f, 900.0f);
  view->onBeginDrag(event);
  list->CreateNewObjDown();
  list->removeObjUp();
  const float shifted = content->anchoredPosition.y;
  event.position.y += 30.0f;
  event.delta = glm::vec2(0.0f, 30.0f);
  view->onDrag(event);
  EXPECT_NEAR(content->anchoredPosition.y, shifted + 30.0f, 1e-3);
  scene->input().touchUp(0);
}

TEST_F(RecyclingListTest, SlideInAndSKeyFling) {
  initView(0);
  EXPECT_EQ(view->velocity, glm::vec2(0.0f, 1200.0f));
  for (int i = 0; i < 125; ++i)
    scene->runFrame();
  EXPECT_EQ(view->velocity, glm::vec2(0.0f));
  EXPECT_EQ(contentObject().childCount(), 0u);

  scene->input().setKey(Key::S, true);
  scene->runFrame();
  EXPECT_EQ(view->velocity, glm::vec2(0.0f, 1000.0f));
  scene->input().setKey(Key::S, false);
}

TEST_F(RecyclingListTest, ScrollFractionFollowsTheContent) {
  initView(40);
  scene->runFrame();
  content->anchoredPosition.y = scrollRange() * 0.25f;
  view->velocity = glm::vec2(0.0f);
  list->lateUpdate();
  EXPECT_NEAR(list->MyScrollValues.y, 0.75f, 1e-4);
  EXPECT_EQ(list->MyScrollValues.x, 0.0f);
}

}  // namespace
}  // namespace habitaro
