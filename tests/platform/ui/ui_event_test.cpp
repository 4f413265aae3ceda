/*
 * Checks which listeners an event calls when their targets are copied or destroyed, or when the
 * event changes while it is being invoked. Listeners are either a component with a method, whose
 * target the scene can copy or destroy, or lambdas that alter the event from inside its own call.
 */
#include "platform/ui/ui_event.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/scene.h"
#include "platform/ui/button.h"

namespace habitaro {
namespace {

class Counter : public Component {
 public:
  int hits = 0;
  int total = 0;
  void hit() { ++hits; }
  void add(int amount) { total += amount; }
};

TEST(UiEvent, PersistentListenerOfACopiedTemplateCallsTheCopy) {
  Scene scene;
  GameObject& outside = scene.createObject("Outside");
  auto& outsideCounter = outside.addComponent<Counter>();
  GameObject& item = scene.createObject("Item");
  auto& itemCounter = item.addComponent<Counter>();
  auto& itemButton = scene.createObject("Button", &item).addComponent<Button>();
  itemButton.onClick.addListener(itemCounter, &Counter::hit);
  itemButton.onClick.addListener(outsideCounter, &Counter::hit);

  // The button's first listener targets a component inside the copied tree, so in the copy it must
  // point at the copy's own Counter.
  GameObject& copy = scene.instantiate(item);
  copy.child(0).getComponent<Button>()->press();
  EXPECT_EQ(copy.getComponent<Counter>()->hits, 1);
  EXPECT_EQ(itemCounter.hits, 0);
  EXPECT_EQ(outsideCounter.hits, 1);  // a target outside the copied tree stays

  itemButton.press();
  EXPECT_EQ(itemCounter.hits, 1);
  EXPECT_EQ(copy.getComponent<Counter>()->hits, 1);
}

TEST(UiEvent, ListenerOfADestroyedComponentIsSkipped) {
  Scene scene;
  auto& gone = scene.createObject("Gone").addComponent<Counter>();
  auto& kept = scene.createObject("Kept").addComponent<Counter>();
  UiEvent<int> changed;
  changed.addListener(gone, &Counter::add);
  changed.addListener(kept, &Counter::add);
  scene.destroyImmediate(gone.gameObject());
  changed.invoke(5);
  EXPECT_EQ(kept.total, 5);
  // The dead listener is passed over during invoke but still counted, so listenerCount() is no
  // measure of how many will run.
  EXPECT_EQ(changed.listenerCount(), 2u);
}

TEST(UiEvent, ListenersChangingTheEventDuringInvokeAffectOnlyLaterInvokes) {
  UiEvent<const std::string&> event;
  std::vector<std::string> calls;
  event.addListener([&](const std::string& value) {
    calls.push_back("first " + value);
    event.addListener([&](const std::string& later) { calls.push_back("added " + later); });
  });
  // This also removes the listener "first" has just added, yet "third" still runs: invoke works
  // through the listeners present when it began. The second invoke therefore finds none.
  event.addListener([&](const std::string& value) {
    calls.push_back("second " + value);
    event.removeAllListeners();
  });
  event.addListener([&](const std::string& value) { calls.push_back("third " + value); });

  event.invoke("a");
  EXPECT_EQ(calls, (std::vector<std::string>{"first a", "second a", "third a"}));
  EXPECT_EQ(event.listenerCount(), 0u);
  event.invoke("b");
  EXPECT_EQ(calls.size(), 3u);
}

TEST(UiEvent, InvokeOutlivesTheEventItself) {
  auto event = std::make_unique<UiEvent<>>();
  int after = 0;
  // The event is gone once this returns, so invoke must keep the remaining listeners alive itself
  // and not touch the event again.
  event->addListener([&] { event.reset(); });
  event->addListener([&] { ++after; });
  event->invoke();
  EXPECT_EQ(event, nullptr);
  EXPECT_EQ(after, 1);
}

}  // namespace
}  // namespace habitaro
