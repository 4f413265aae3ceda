#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/vec2.hpp>

#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_system.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "support/corner_box.h"

namespace habitaro::ui_test {

// A scene as the app builds it: an event system first, then a canvas on a 1080x1920 screen (its
// reference resolution, so one canvas unit is one pixel). Frames last 1/60 s.
class UiTest : public ::testing::Test {
 protected:
  UiTest() {
    events = &scene.createObject("EventSystem").addComponent<EventSystem>();
    canvasObject = &scene.createObject("Canvas");
    canvasObject->addComponent<RectTransform>();
    canvas = &canvasObject->addComponent<Canvas>();
  }

  // An object whose rect has its lower-left corner at `min` in the parent's rect and is `size`
  // big (anchored and pivoted at the parent's lower-left corner).
  RectTransform& box(const std::string& name, glm::vec2 min, glm::vec2 size,
                     GameObject* parent = nullptr) {
    return test_support::cornerBox(scene, parent ? *parent : *canvasObject, name, min, size);
  }

  // A box with an Image that takes the pointer.
  GameObject& panel(const std::string& name, glm::vec2 min, glm::vec2 size,
                    GameObject* parent = nullptr) {
    GameObject& object = box(name, min, size, parent).gameObject();
    object.addComponent<Image>();
    return object;
  }

  // A panel with a Button counting its clicks in `clicks`.
  Button& button(const std::string& name, glm::vec2 min, glm::vec2 size, int& clicks,
                 GameObject* parent = nullptr) {
    auto& pressed = panel(name, min, size, parent).addComponent<Button>();
    pressed.onClick.addListener([&clicks] { ++clicks; });
    return pressed;
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i)
      scene.runFrame();
  }

  // Finger 0 down in one frame, up in the next.
  void tap(glm::vec2 point) {
    scene.input().touchDown(0, point);
    scene.runFrame();
    scene.input().touchUp(0);
    scene.runFrame();
  }

  // Listeners write here rather than into a test's locals: it is declared before the scene, so
  // it outlives the callbacks the scene's teardown may still fire (a focused field's onEndEdit).
  std::vector<std::string> heard;
  Scene scene;
  EventSystem* events = nullptr;
  GameObject* canvasObject = nullptr;
  Canvas* canvas = nullptr;
};

}  // namespace habitaro::ui_test
