/*
 * Drives the event system end to end: a test builds panels, buttons and fields in the fixture's
 * scene, sets touches, mouse or keys on the scene's input, and runs a frame so that the event
 * system acts on them. Results are read back through click counters, listener logs and the state
 * of the widgets, while hit tests are asked directly. Press and release go into separate frames,
 * because a tap is judged from both ends. Coordinates grow upwards from the lower left corner, and
 * positions of nested boxes count from their parent's corner.
 */
#include "platform/ui/event_system.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/dropdown.h"
#include "platform/ui/input_field.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"
#include "ui_test_scene.h"

namespace habitaro {
namespace {

using ui_test::UiTest;

// The probes are chosen so that rectangles overlap. Child lies at 100 + 50 = 150 to 200 on both
// axes, so (120, 120) is in First alone while (170, 170) is in First, Child and Back, and the one
// drawn last has to win.
TEST_F(UiTest, HitTestFindsTheTopMostGraphicInHierarchyOrder) {
  GameObject& back = panel("Back", {0, 0}, {1080, 1920});
  GameObject& first = panel("First", {100, 100}, {200, 200});
  GameObject& child = panel("Child", {50, 50}, {50, 50}, &first);
  GameObject& second = panel("Second", {250, 100}, {200, 200});
  GameObject& overlay = scene.createObject("Overlay");  // a later root draws over the canvas
  auto& overlayRect = overlay.addComponent<RectTransform>();
  overlayRect.anchorMin = overlayRect.anchorMax = glm::vec2(0.0f);
  overlayRect.anchoredPosition = {900, 1800};  // under no canvas: screen pixels
  overlay.addComponent<Image>();

  EXPECT_EQ(events->hitTest({120, 120}), &first);
  EXPECT_EQ(events->hitTest({170, 170}), &child);   // a child is drawn over its parent
  EXPECT_EQ(events->hitTest({270, 150}), &second);  // a later sibling is drawn over an earlier one
  EXPECT_EQ(events->hitTest({900, 1800}), &overlay);
  EXPECT_EQ(events->hitTest({600, 600}), &back);
  // A point left of every graphic gives null rather than the nearest or the backmost object.
  EXPECT_EQ(events->hitTest({-5, 600}), nullptr);
}

// Five strips, each 100 wide, sit side by side along the bottom, each with a different reason to
// be passed over. Back covers the same area, so a strip that wrongly took the hit would show up as
// a result other than Back.
TEST_F(UiTest, HitTestSkipsInactiveDisabledAndNonRaycastGraphics) {
  GameObject& back = panel("Back", {0, 0}, {1080, 1920});
  GameObject& hidden = panel("Hidden", {0, 0}, {100, 100});
  hidden.setActive(false);
  GameObject& disabled = panel("Disabled", {100, 0}, {100, 100});
  disabled.getComponent<Image>()->setEnabled(false);
  GameObject& transparent = panel("Transparent", {200, 0}, {100, 100});
  transparent.getComponent<Image>()->raycastTarget = false;
  // Nothing on the Text is changed but its string, so this pins how a label behaves as it is first
  // added.
  GameObject& label = box("Label", {300, 0}, {100, 100}).gameObject();
  label.addComponent<Text>().text = "labels let taps through";
  // The panel inside stays active itself; only its parent is switched off, so the test has to look
  // at the whole chain of parents.
  GameObject& inactiveParent = box("InactiveParent", {400, 0}, {100, 100}).gameObject();
  panel("InsideInactive", {0, 0}, {100, 100}, &inactiveParent);
  inactiveParent.setActive(false);

  // Each x is the middle of one strip: 50 for Hidden, 150 for Disabled, and so on up to 450 for
  // the child of the inactive parent.
  for (const float x : {50.0f, 150.0f, 250.0f, 350.0f, 450.0f}) {
    SCOPED_TRACE(x);
    EXPECT_EQ(events->hitTest({x, 50}), &back);
  }
}

// Inside reaches from 400 to 700 but the viewport ends at 500. At 450 the item is hit; at 600 it
// is clipped, and since Scroll also ends at 500 the hit falls through to Back.
TEST_F(UiTest, ScrollViewportClipsWhatCanBeHit) {
  GameObject& back = panel("Back", {0, 0}, {1080, 1920});
  GameObject& view = panel("Scroll", {0, 0}, {1080, 500});
  auto& scroll = view.addComponent<ScrollRect>();
  RectTransform& viewport = box("Viewport", {0, 0}, {1080, 500}, &view);
  scroll.viewport = viewport;
  GameObject& inside = panel("Inside", {0, 400}, {100, 300}, &viewport.gameObject());

  EXPECT_EQ(events->hitTest({50, 450}), &inside);
  EXPECT_EQ(events->hitTest({50, 600}), &back);  // the item sticks out above the viewport
}

// An item outside its viewport is not drawn, so nothing of it takes the pointer, not even a child
// that reaches into the view; scrolled into view, it does.
TEST_F(UiTest, TapsNeverReachScrollItemsOutsideTheirViewport) {
  GameObject& back = panel("Back", {0, 0}, {1080, 1920});
  GameObject& view = panel("Scroll", {0, 0}, {1080, 500});
  auto& scroll = view.addComponent<ScrollRect>();
  // The scroll object serves as its own viewport here, so its own panel is what a tap finds where
  // no item is shown.
  scroll.viewport = view.getComponent<RectTransform>();
  RectTransform& content = box("Content", {0, 0}, {1080, 500}, &view);
  scroll.content = content;
  GameObject& shown = panel("Shown", {500, 100}, {200, 200}, &content.gameObject());
  // Below covers -400 to -100, wholly under the viewport.
  GameObject& below = panel("Below", {0, -400}, {1080, 300}, &content.gameObject());
  panel("Reach", {0, 500}, {200, 100}, &below);  // 100..200 on the screen: in the view

  EXPECT_EQ(events->hitTest({600, 200}), &shown);
  // The point is within Reach, but the parent of Reach is out of view, which rules out the whole
  // branch and leaves the view itself.
  EXPECT_EQ(events->hitTest({100, 150}), &view);
  EXPECT_EQ(events->hitTest({100, 1000}), &back);

  content.anchoredPosition.y += 500.0f;  // "Below" now 100..400, its child 600..700
  EXPECT_EQ(events->hitTest({100, 150}), &below);
  EXPECT_EQ(events->hitTest({100, 650}), &back);   // outside the view: clipped
  EXPECT_EQ(events->hitTest({600, 200}), &below);  // "Shown" went up to 600..800
}

// The click belongs to the frame that sees the release: none while the finger is down, one when it
// lifts, and no repeat in idle frames after it.
TEST_F(UiTest, TapFiresOnceOnTheRelease) {
  int clicks = 0;
  button("Button", {100, 100}, {200, 100}, clicks);
  scene.input().touchDown(0, {150, 150});
  scene.runFrame();
  EXPECT_EQ(clicks, 0);
  scene.input().touchUp(0);
  scene.runFrame();
  EXPECT_EQ(clicks, 1);
  frames(3);
  EXPECT_EQ(clicks, 1);

  // A small wobble under the drag threshold is still a tap.
  scene.input().touchDown(0, {150, 150});
  scene.runFrame();
  // Six pixels on each axis is about 8.5 along the diagonal, and still over the button.
  scene.input().touchMove(0, {156, 156});
  scene.runFrame();
  scene.input().touchUp(0);
  scene.runFrame();
  EXPECT_EQ(clicks, 2);
}

// The finger goes down in First (100 to 200 high) and lifts in Second (300 to 400 high). A tap
// needs both ends on the same button, so First lacks the release and Second lacks the press.
TEST_F(UiTest, ReleaseAwayFromThePressedButtonIsNoTap) {
  int first = 0;
  int second = 0;
  button("First", {100, 100}, {200, 100}, first);
  button("Second", {100, 300}, {200, 100}, second);
  scene.input().touchDown(0, {150, 150});
  scene.runFrame();
  scene.input().touchMove(0, {150, 350});
  scene.runFrame();
  scene.input().touchUp(0);
  scene.runFrame();
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
}

// Finger 0 rests on empty space and stays down while finger 1 makes a complete press and release
// on the button. As finger 1 was not the first one down, it gives no click, and neither does
// lifting finger 0 afterwards.
TEST_F(UiTest, OnlyTheFirstTouchTaps) {
  int clicks = 0;
  button("Button", {100, 100}, {200, 100}, clicks);
  scene.input().touchDown(0, {600, 600});
  scene.runFrame();
  scene.input().touchDown(1, {150, 150});
  scene.runFrame();
  scene.input().touchUp(1);
  scene.runFrame();
  scene.input().touchUp(0);
  scene.runFrame();
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, EditorUsesThePrimaryMouseButtonInsteadOfTouches) {
  int clicks = 0;
  button("Button", {100, 100}, {200, 100}, clicks);
  // The platform is switched before any input, so the tap below is handled by the editor's rules
  // from its first frame on.
  scene.setPlatform(PlatformFlavour::Editor);
  tap({150, 150});
  EXPECT_EQ(clicks, 0);

  // The same spot, now pressed and released with the mouse over two frames, gives the one click
  // the touches did not.
  scene.input().setMousePosition({150, 150});
  scene.input().setMouseButton(true);
  scene.runFrame();
  scene.input().setMouseButton(false);
  scene.runFrame();
  EXPECT_EQ(clicks, 1);
}

// A direct press() has to obey the same conditions as a tap. The button is first made
// non-interactable and then, with that undone, inactive, so each condition is tried by itself.
TEST_F(UiTest, DisabledOrInactiveButtonsDoNotFire) {
  int clicks = 0;
  Button& pressed = button("Button", {100, 100}, {200, 100}, clicks);
  pressed.interactable = false;
  pressed.press();
  tap({150, 150});
  pressed.interactable = true;
  pressed.gameObject().setActive(false);
  pressed.press();
  EXPECT_EQ(clicks, 0);
  // With both conditions lifted press() fires, which shows that the zero above came from the
  // conditions and not from a listener that was never connected.
  pressed.gameObject().setActive(true);
  pressed.press();
  EXPECT_EQ(clicks, 1);
}

// Inner lies within Outer and both cover (150, 150). A control that is merely not interactable
// still claims the tap, so it does not travel on to the button around it.
TEST_F(UiTest, NonInteractableControlSwallowsTheTapButADisabledOneDoesNot) {
  int outer = 0;
  int inner = 0;
  Button& outerButton = button("Outer", {0, 0}, {500, 500}, outer);
  Button& innerButton = button("Inner", {100, 100}, {100, 100}, inner, &outerButton.gameObject());
  innerButton.interactable = false;
  tap({150, 150});
  EXPECT_EQ(outer, 0);
  EXPECT_EQ(inner, 0);

  // Only the Button component is switched off; its object stays active, and the tap goes on to
  // Outer.
  innerButton.setEnabled(false);  // a disabled control is not there at all
  tap({150, 150});
  EXPECT_EQ(outer, 1);
}

TEST_F(UiTest, TapsFlipTogglesCycleDropdownsAndFocusInputFields) {
  GameObject& toggleObject = panel("Toggle", {0, 0}, {100, 100});
  auto& toggle = toggleObject.addComponent<Toggle>();
  GameObject& check = panel("Check", {10, 10}, {80, 80}, &toggleObject);
  toggle.graphic = check;
  // Every reported value is kept in order, so a missed or doubled notification would show as well
  // as a wrong one.
  std::vector<bool> toggled;
  toggle.onValueChanged.addListener([&](bool on) { toggled.push_back(on); });

  auto& dropdown = panel("Dropdown", {200, 0}, {100, 100}).addComponent<Dropdown>();
  dropdown.options = {"a", "b", "c"};
  auto& field = panel("Field", {400, 0}, {300, 100}).addComponent<InputField>();
  // Check starts out active; the first frame brings it in line with the toggle, which is off.
  // Without this frame the check below would see the state from creation.
  scene.runFrame();
  EXPECT_FALSE(check.activeSelf());

  // The first tap turns the toggle on and the second turns it off again. Check covers 10 to 90, so
  // once it is shown the second tap meets this child and still has to reach the Toggle on the
  // parent.
  tap({50, 50});
  tap({50, 50});
  EXPECT_EQ(toggled, (std::vector<bool>{true, false}));

  // With no popup set, each tap steps to the next option and wraps at the end: from 0 to 1, to 2,
  // and back to 0.
  for (const int expected : {1, 2, 0}) {
    tap({250, 50});
    EXPECT_EQ(dropdown.value(), expected);
  }

  field.onEndEdit.addListener([this](const std::string& text) { heard.push_back(text); });
  scene.input().touchDown(0, {500, 50});
  scene.runFrame();
  EXPECT_FALSE(field.focused());  // focus comes with the release
  scene.input().touchUp(0);
  scene.runFrame();
  EXPECT_TRUE(field.focused());
  // Typed text is handed to the event system, which passes it to whichever field has the focus.
  events->typeText("hé");
  EXPECT_EQ(field.text(), "hé");

  // Losing the focus ends the edit, so the listener hears the final text exactly once.
  tap({900, 900});  // on nothing at all
  EXPECT_FALSE(field.focused());
  EXPECT_EQ(heard, (std::vector<std::string>{"hé"}));
}

TEST_F(UiTest, EditingKeysGoToTheFocusedFieldAndReturnEndsTheEdit) {
  auto& field = panel("Field", {400, 0}, {300, 100}).addComponent<InputField>();
  auto& other = panel("Other", {400, 200}, {300, 100}).addComponent<InputField>();
  field.setText("abc");
  tap({500, 50});
  // The key is held for one frame and let go in the next, so that pressing the same key again
  // counts as a new press.
  const auto press = [&](Key key) {
    scene.input().setKey(key, true);
    scene.runFrame();
    scene.input().setKey(key, false);
    scene.runFrame();
  };
  // The caret stands behind "abc", at 3. Left takes it to 2 and Backspace removes the "b" before
  // it; Home then goes to 0, where Delete removes the "a" after the caret.
  press(Key::Left);
  press(Key::Backspace);
  EXPECT_EQ(field.text(), "ac");
  press(Key::Home);
  press(Key::Delete);
  EXPECT_EQ(field.text(), "c");

  other.focus();  // one focused field per scene
  EXPECT_FALSE(field.focused());
  EXPECT_EQ(events->focusedField(), &other);
  // Return ends the edit of the focused field and leaves the scene with no focused field at all.
  press(Key::Return);
  EXPECT_FALSE(other.focused());
  EXPECT_EQ(events->focusedField(), nullptr);
}

TEST_F(UiTest, TabWalksTheFieldsEnterPressesTheFormsMainButtonControlASelectsAll) {
  // A form of three fields (a hidden one between them is skipped) and a second form after it.
  GameObject& form = box("Form", {0, 0}, {1080, 1000}).gameObject();
  // The fields differ only in name, height and parent, so their order in the hierarchy is the
  // order in which they are made here.
  auto field = [&](const char* name, float y, GameObject& parent) -> InputField& {
    return panel(name, {0, y}, {300, 100}, &parent).addComponent<InputField>();
  };
  InputField& first = field("First", 0, form);
  InputField& hidden = field("Hidden", 150, form);
  hidden.gameObject().setActive(false);
  InputField& second = field("Second", 300, form);
  InputField& third = field("Third", 450, form);
  int cancels = 0;
  int sends = 0;
  button("Cancel", {400, 0}, {200, 100}, cancels, &form);
  // Cancel comes first in the form but is not the default, so picking simply the first button
  // would be noticed.
  button("Send", {400, 200}, {200, 100}, sends, &form).isDefault = true;
  GameObject& otherForm = box("OtherForm", {0, 1000}, {1080, 900}).gameObject();
  InputField& elsewhere = field("Elsewhere", 0, otherForm);
  int otherSends = 0;
  button("OtherSend", {400, 0}, {200, 100}, otherSends, &otherForm).isDefault = true;

  const auto press = [&](Key key) {
    scene.input().setKey(key, true);
    scene.runFrame();
    scene.input().setKey(key, false);
    scene.runFrame();
  };
  const auto focused = [&] { return events->focusedField(); };
  struct Step {
    bool shift;
    InputField* expected;
  };
  // The steps run on from each other, starting with nothing focused. Tab goes through the first
  // form past the hidden field, on into the second form, and wraps from Elsewhere to First; with
  // Shift the same ring is walked backwards, wrapping from First to Elsewhere.
  const std::vector<Step> steps = {
      {false, &first}, {false, &second},   {false, &third}, {false, &elsewhere},
      {false, &first}, {true, &elsewhere}, {true, &third},  {true, &second},
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "step " << i);
    // Shift is set before the press and stays as it is through both of its frames, so Tab is seen
    // together with it.
    scene.input().setKey(Key::Shift, steps[i].shift);
    press(Key::Tab);
    EXPECT_EQ(focused(), steps[i].expected);
  }
  scene.input().setKey(Key::Shift, false);

  // Enter in a field presses its own form's main button, and only that.
  second.setText("draft");
  press(Key::Return);
  EXPECT_EQ(focused(), nullptr);
  EXPECT_EQ(sends, 1);
  EXPECT_EQ(cancels, 0);
  EXPECT_EQ(otherSends, 0);
  // The same key from a field of the other form raises only that form's counter; sends stays at 1.
  elsewhere.focus();
  press(Key::Return);
  EXPECT_EQ(otherSends, 1);
  EXPECT_EQ(sends, 1);
  // Without a focused field Enter presses nothing.
  press(Key::Return);
  EXPECT_EQ(otherSends, 1);

  // Control+A chooses the whole text: typing replaces it, Backspace empties the field. A alone
  // chooses nothing.
  second.focus();
  press(Key::A);
  EXPECT_FALSE(second.hasSelection());
  // Control is held around the whole press. "draft" has five characters, so the selection runs
  // from 0 to 5.
  scene.input().setKey(Key::Control, true);
  press(Key::A);
  scene.input().setKey(Key::Control, false);
  EXPECT_EQ(second.selection(), (std::pair<int, int>{0, 5}));
  events->typeText("final");
  EXPECT_EQ(second.text(), "final");
  EXPECT_EQ(second.caret(), 5);
  scene.input().setKey(Key::Control, true);
  press(Key::A);
  scene.input().setKey(Key::Control, false);
  press(Key::Backspace);
  EXPECT_EQ(second.text(), "");
  // A caret move lets the selection go.
  second.setText("abc");
  second.selectAll();
  // Left leaves the caret at 2, so Backspace takes just the "b". Had the selection survived,
  // Backspace would have emptied the field.
  press(Key::Left);
  EXPECT_FALSE(second.hasSelection());
  press(Key::Backspace);
  EXPECT_EQ(second.text(), "ac");
}

// The first added listener destroys the button while its click is still being delivered. The
// listener after it must still run: one count comes from the button helper and one from the last
// listener, making 2.
TEST_F(UiTest, AListenerMayDestroyTheButtonItWasCalledFrom) {
  int clicks = 0;
  Button& pressed = button("Button", {100, 100}, {200, 100}, clicks);
  pressed.onClick.addListener([&] { scene.destroyImmediate(pressed.gameObject()); });
  pressed.onClick.addListener([&] { ++clicks; });
  tap({150, 150});
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(scene.findByName("Button"), nullptr);
  // Nothing is left at that spot, so the count stays. The reference to the button is dead by now
  // and must not be used.
  tap({150, 150});
  EXPECT_EQ(clicks, 2);
}

// A gesture reading the event system's touches after it, each frame, as gesture components do.
struct TouchLog : Component {
  // Has to be set before the first frame, as update() uses it without a check.
  EventSystem* events = nullptr;
  // One entry per frame, holding a copy of that frame's touches, so the test can look back at
  // earlier frames.
  std::vector<std::vector<GestureTouch>> frames;
  void update() override { frames.push_back(events->gestureTouches()); }
};

TEST_F(UiTest, EveryTouchGoesToGesturesWithWhetherItBeganOverAWidget) {
  int clicks = 0;
  button("Button", {100, 100}, {200, 100}, clicks);
  auto& gestures = scene.createObject("Gestures").addComponent<TouchLog>();
  gestures.events = events;
  EXPECT_TRUE(events->isOverUi({150, 150}));
  EXPECT_FALSE(events->isOverUi({600, 600}));

  // Finger 0 begins on the button and slides off it; finger 1 begins in the room and slides
  // over the button: each keeps where it began.
  scene.input().touchDown(0, {150, 150});
  scene.input().touchDown(1, {600, 600});
  scene.runFrame();
  scene.input().touchMove(0, {600, 900});
  scene.input().touchMove(1, {160, 160});
  scene.runFrame();
  scene.input().touchUp(0);
  scene.runFrame();

  // One entry each for the frames in which the fingers go down, move, and finger 0 lifts.
  ASSERT_EQ(gestures.frames.size(), 3u);
  ASSERT_EQ(gestures.frames[0].size(), 2u);
  EXPECT_EQ(gestures.frames[0][0].touch.phase, TouchPhase::Began);
  EXPECT_TRUE(gestures.frames[0][0].beganOverUi);
  EXPECT_FALSE(gestures.frames[0][1].beganOverUi);
  ASSERT_EQ(gestures.frames[1].size(), 2u);
  EXPECT_EQ(gestures.frames[1][1].touch.position, glm::vec2(160, 160));
  EXPECT_TRUE(gestures.frames[1][0].beganOverUi);
  EXPECT_FALSE(gestures.frames[1][1].beganOverUi);
  EXPECT_FALSE(events->touchBeganOverUi(1));
  // The lifted finger is still listed in the frame of its release, with phase Ended, next to
  // finger 1, which is still down.
  ASSERT_EQ(gestures.frames[2].size(), 2u);
  EXPECT_EQ(gestures.frames[2][0].touch.phase, TouchPhase::Ended);
  EXPECT_TRUE(gestures.frames[2][0].beganOverUi);
  // Finger 0 was pressed on the button but released away from it, so serving the gestures adds no
  // click.
  EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, OnTheEditorTheMouseButtonIsTheGesturesTouch) {
  scene.setPlatform(PlatformFlavour::Editor);
  panel("Panel", {0, 0}, {100, 100});
  scene.input().setMousePosition({500, 500});
  scene.input().setMouseButton(true);
  scene.runFrame();
  ASSERT_EQ(events->gestureTouches().size(), 1u);
  EXPECT_EQ(events->gestureTouches()[0].touch.fingerId, kMousePointerId);
  EXPECT_EQ(events->gestureTouches()[0].touch.phase, TouchPhase::Began);
  EXPECT_FALSE(events->gestureTouches()[0].beganOverUi);

  // The pointer moves onto the panel with the button held. The delta is 50 - 500 = -450 on each
  // axis, and the touch still counts as begun outside the UI.
  scene.input().setMousePosition({50, 50});
  scene.runFrame();
  ASSERT_EQ(events->gestureTouches().size(), 1u);
  EXPECT_EQ(events->gestureTouches()[0].touch.phase, TouchPhase::Moved);
  EXPECT_EQ(events->gestureTouches()[0].touch.deltaPosition, glm::vec2(-450, -450));
  EXPECT_FALSE(events->gestureTouches()[0].beganOverUi);

  scene.input().setMouseButton(false);
  scene.runFrame();
  ASSERT_EQ(events->gestureTouches().size(), 1u);
  EXPECT_EQ(events->gestureTouches()[0].touch.phase, TouchPhase::Ended);
  // Ended lasts for a single frame; after it the list is empty.
  scene.runFrame();
  EXPECT_TRUE(events->gestureTouches().empty());

  // Pressed on the panel: the UI's.
  scene.input().setMouseButton(true);
  // The pointer still rests at (50, 50), within the panel, so this new press begins over the UI.
  scene.runFrame();
  EXPECT_TRUE(events->touchBeganOverUi(kMousePointerId));
}

// With a popup, a tap opens the list of the current options; a tap on a row chooses it, a tap
// beside the list closes it unchanged, and a hidden drop-down takes its list with it.
TEST_F(UiTest, ADropdownWithAPopupListsItsOptionsAndChoosesTheTappedOne) {
  GameObject& field = panel("Dropdown", {0, 1700}, {600, 100});
  auto& dropdown = field.addComponent<Dropdown>();
  dropdown.options = {"Kitchen", "Bedroom", "Garden"};
  std::vector<int> changes;
  dropdown.onValueChanged.addListener([&](int value) { changes.push_back(value); });

  GameObject& popup = panel("List", {0, 0}, {1080, 1920});  // the layer beside the list
  // The layer covers the whole canvas, so a tap that meets no row ends up on it and closes the
  // list.
  popup.addComponent<Button>().onClick.addListener(dropdown, &Dropdown::hide);
  GameObject& holder = box("Items", {0, 1300}, {600, 300}, &popup).gameObject();
  // The row to copy sits beside the holder, not in it, so that the holder's children are just the
  // rows of the list.
  GameObject& row = panel("Row", {0, 0}, {600, 100}, &popup);
  Text& rowText = box("Text", {0, 0}, {600, 100}, &row).gameObject().addComponent<Text>();
  rowText.raycastTarget = false;
  auto& item = row.addComponent<DropdownItem>();
  item.checkmark = box("Check", {500, 0}, {100, 100}, &row).gameObject();
  // Template and list are put away before the first frame; opening has to bring up the list and
  // active rows by itself.
  row.setActive(false);
  popup.setActive(false);
  dropdown.popup = popup;
  dropdown.itemTemplate = row;
  dropdown.itemHolder = holder;
  scene.runFrame();

  tap({300, 1750});
  ASSERT_TRUE(dropdown.expanded());
  ASSERT_EQ(holder.childCount(), 3u);
  EXPECT_EQ(holder.child(1).name(), "Bedroom");
  EXPECT_EQ(holder.child(1).getComponentInChildren<Text>()->text, "Bedroom");
  // The value is still 0, so the first row alone is expected to carry the mark.
  EXPECT_TRUE(holder.child(0).getComponent<DropdownItem>()->checkmark->activeSelf());
  EXPECT_FALSE(holder.child(2).getComponent<DropdownItem>()->checkmark->activeSelf());

  // The rows lie at the holder's corner, one over the other as placed: tap the third.
  for (std::size_t i = 0; i < holder.childCount(); ++i) {
    // The heights become 200, 100 and 0 above the holder's corner at 1300. The third row therefore
    // covers 1300 to 1400, which the tap at 1350 meets.
    holder.child(i).getComponent<RectTransform>()->anchoredPosition =
        glm::vec2(0.0f, 200.0f - 100.0f * static_cast<float>(i));
  }
  tap({300, 1350});
  EXPECT_FALSE(dropdown.expanded());
  EXPECT_EQ(dropdown.value(), 2);
  EXPECT_EQ(changes, std::vector<int>{2});

  // Beside the list: closed, nothing chosen. Reopened, the list follows new options.
  tap({300, 1750});
  // x = 900 is to the right of the rows, which end at 600, so the tap lands on the layer.
  tap({900, 400});
  EXPECT_FALSE(dropdown.expanded());
  EXPECT_EQ(changes.size(), 1u);
  // The chosen index 2 no longer exists among two options. After the refresh the last row, index
  // 1, carries the mark.
  dropdown.options = {"A", "B"};
  dropdown.refreshShownValue();
  tap({300, 1750});
  EXPECT_EQ(holder.childCount(), 2u);
  EXPECT_TRUE(holder.child(1).getComponent<DropdownItem>()->checkmark->activeSelf());
  // The list is open at this point and is not a child of the field, so it has to be closed along
  // with it.
  field.setActive(false);
  EXPECT_FALSE(dropdown.expanded());
}

}  // namespace
}  // namespace habitaro
