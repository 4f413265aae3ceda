/*
 * Feeds hand-built SDL events to a WindowInput and checks what the scene's input, its UI and the
 * close request make of them. Small builders fill zeroed events, and the fixture's send() hands
 * each one over with the window geometry and the scene. Pointer, key and wheel results are read
 * after scene.runFrame(), while typed text and edits show in a focused field at once. Window
 * points count from the top-left and scene pixels from the bottom-left, so expected positions are
 * flipped, scaled and taken at the centre of the point.
 */
#include "platform/window/window_input.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "platform/ui/input_field.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_test_scene.h"

namespace habitaro {
namespace {

// Down or up goes into both the event type and the state field, as in real SDL events, so the two
// never disagree.
SDL_Event mouseButton(bool down, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
  SDL_Event event{};
  event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  event.button.button = button;
  event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event mouseMotion(int x, int y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event key(SDL_Keycode sym, bool down, bool repeat = false) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = sym;
  return event;
}

SDL_Event text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // The event starts zeroed and one byte is held back, so the text stays null-terminated. Longer
  // input is cut, possibly inside a UTF-8 character.
  std::strncpy(event.text.text, utf8, sizeof(event.text.text) - 1);
  return event;
}

SDL_Event wheel(float steps, int x, int y, bool flipped = false) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.preciseY = steps;
  // The whole-step field drops the fraction: 1.5 becomes 1 here. A test that expects 1.5 therefore
  // shows that preciseY was used.
  event.wheel.y = static_cast<Sint32>(steps);
  event.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  event.wheel.mouseX = x;
  event.wheel.mouseY = y;
  return event;
}

TEST(ScreenPointTest, FlipsYToBottomLeftAndScalesToThePixels) {
  struct Case {
    WindowGeometry geometry;
    glm::ivec2 window;
    glm::vec2 screen;
  };
  // Each expected value belongs to the centre of the window point. In the last case (270.5, 480.5)
  // times 2 is (541, 961) measured from the top, and 1920 - 961 gives y = 959.
  const Case cases[] = {
      {{{540, 960}, {540, 960}}, {0, 0}, {0.5f, 959.5f}},      // top-left pixel
      {{{540, 960}, {540, 960}}, {539, 959}, {539.5f, 0.5f}},  // bottom-right pixel
      {{{540, 960}, {1080, 1920}}, {0, 0}, {1.0f, 1919.0f}},   // high DPI: two pixels a point
      {{{540, 960}, {1080, 1920}}, {270, 480}, {541.0f, 959.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.window.x << "," << c.window.y << " drawable " << c.geometry.drawableSize.x);
    const glm::vec2 point = screenPoint(c.window.x, c.window.y, c.geometry);
    EXPECT_FLOAT_EQ(point.x, c.screen.x);
    EXPECT_FLOAT_EQ(point.y, c.screen.y);
  }
}

// The UI test scene (a 1080x1920 screen) seen through a 540x960 high-DPI window: one point is two
// pixels, and window y runs down.
class WindowInputTest : public ui_test::UiTest {
 protected:
  // Hands the event over without running a frame, so several sends in a row fall into the same
  // frame.
  void send(const SDL_Event& event) { input.handle(event, geometry, scene); }
  // A click at the window point that lands on screen pixel (x, y) in bottom-left coordinates.
  void click(glm::vec2 screen) {
    // Undoes the scale and flip of screenPoint(): (300, 50) becomes window point (150, 935), whose
    // centre maps back to (301, 49). The result can be a pixel off, so aim inside a target and not
    // at its edge.
    const int x = static_cast<int>(screen.x / 2);
    const int y = static_cast<int>((1920.0f - screen.y) / 2);
    send(mouseButton(true, x, y));
    // Press and release each get a frame, so the UI sees the button held before it is let go.
    scene.runFrame();
    send(mouseButton(false, x, y));
    scene.runFrame();
  }

  // A field at the bottom-left of the screen with a label, not focused yet.
  InputField& field() {
    // The field spans (0, 0) to (600, 100), so the (300, 50) that the tests click is its middle.
    GameObject& object = panel("Field", {0, 0}, {600, 100});
    auto& made = object.addComponent<InputField>();
    made.textComponent = box("Text", {0, 0}, {600, 100}, &object).gameObject().addComponent<Text>();
    scene.runFrame();
    return made;
  }

  // click() has the scale of 2 and the height of 1920 written in, so a change of geometry has to
  // be made there too.
  WindowGeometry geometry{{540, 960}, {1080, 1920}};
  WindowInput input;
};

TEST_F(WindowInputTest, PrimaryButtonTapsAsMouseOnEditorAndAsFingerZeroOnAndroid) {
  for (const PlatformFlavour platform : {PlatformFlavour::Editor, PlatformFlavour::Android}) {
    SCOPED_TRACE(platform == PlatformFlavour::Editor ? "editor" : "android");
    scene.setPlatform(platform);
    int clicks = 0;
    // Near the top, so a missing flip would miss it.
    Button& pressed = button("Button", {100, 1700}, {200, 100}, clicks);

    // x is 75.5 * 2 = 151 and y is 1920 - 100.5 * 2 = 1719, inside the button. Unflipped, y would
    // be 201, far below it.
    send(mouseButton(true, 75, 100));  // screen (151, 1719)
    scene.runFrame();
    if (platform == PlatformFlavour::Editor) {
      EXPECT_TRUE(scene.input().mouseButtonDown());
      EXPECT_EQ(scene.input().touchCount(), 0);
    } else {
      ASSERT_EQ(scene.input().touchCount(), 1);
      EXPECT_EQ(scene.input().touch(0).fingerId, 0);
      EXPECT_EQ(scene.input().touch(0).phase, TouchPhase::Began);
      EXPECT_FALSE(scene.input().mouseButton());
    }
    // Holds on both platforms: a finger moves the mouse position too, even though no mouse button
    // counts as held.
    EXPECT_FLOAT_EQ(scene.input().mousePosition().y, 1719.0f);
    send(mouseButton(false, 75, 100));
    scene.runFrame();
    EXPECT_EQ(clicks, 1);

    // Other buttons are not the pointer; the right one is the secondary button.
    send(mouseButton(true, 75, 100, SDL_BUTTON_RIGHT));
    scene.runFrame();
    EXPECT_TRUE(scene.input().secondaryMouseButton());
    EXPECT_FALSE(scene.input().mouseButton());
    EXPECT_EQ(scene.input().touchCount(), 0);
    send(mouseButton(false, 75, 100, SDL_BUTTON_RIGHT));
    send(mouseButton(true, 75, 100, SDL_BUTTON_MIDDLE));
    send(mouseButton(false, 75, 100, SDL_BUTTON_MIDDLE));
    // Extra frames give a click wrongly raised by the middle button time to show in the count.
    frames(2);
    EXPECT_FALSE(scene.input().secondaryMouseButton());
    EXPECT_EQ(clicks, 1);
    // Both passes share one scene, so this button must go before the next pass puts another in its
    // place, and before the counter it adds to goes out of scope.
    scene.destroyImmediate(pressed.gameObject());
  }
}

TEST_F(WindowInputTest, OnAndroidTheFingerMovesOnlyWhileTheButtonIsHeld) {
  scene.setPlatform(PlatformFlavour::Android);
  // With no button held this is hovering: it moves the mouse position to 10.5 * 2 = 21 but makes
  // no touch.
  send(mouseMotion(10, 10));
  scene.runFrame();
  EXPECT_EQ(scene.input().touchCount(), 0);
  EXPECT_FLOAT_EQ(scene.input().mousePosition().x, 21.0f);

  send(mouseButton(true, 10, 10));
  scene.runFrame();
  // The finger goes from 10.5 * 2 = 21 to 60.5 * 2 = 121, which is the delta of 100 checked below.
  send(mouseMotion(60, 10));
  scene.runFrame();
  ASSERT_EQ(scene.input().touchCount(), 1);
  EXPECT_EQ(scene.input().touch(0).phase, TouchPhase::Moved);
  EXPECT_FLOAT_EQ(scene.input().touch(0).position.x, 121.0f);
  EXPECT_FLOAT_EQ(scene.input().touch(0).deltaPosition.x, 100.0f);

  send(mouseButton(false, 70, 10));  // released elsewhere: the finger lifts there
  scene.runFrame();
  ASSERT_EQ(scene.input().touchCount(), 1);
  EXPECT_EQ(scene.input().touch(0).phase, TouchPhase::Ended);
  // 70.5 * 2 = 141. No motion event led there, so the position has to come from the release
  // itself.
  EXPECT_FLOAT_EQ(scene.input().touch(0).position.x, 141.0f);
  // The ended touch has had its frame. Moving on without the button must not start another.
  send(mouseMotion(80, 10));
  frames(2);
  EXPECT_EQ(scene.input().touchCount(), 0);
}

TEST_F(WindowInputTest, KeysReachInputAsHeldAndRepeatsAreNoNewPress) {
  struct Case {
    SDL_Keycode sym;
    Key key;
  };
  // Two SDL keys share Key::Escape, so each case ends with a release. Otherwise the second would
  // find the key already held and could not count as a new press.
  for (const Case c : {Case{SDLK_ESCAPE, Key::Escape}, Case{SDLK_AC_BACK, Key::Escape},
                       Case{SDLK_a, Key::A}, Case{SDLK_s, Key::S}, Case{SDLK_w, Key::W},
                       Case{SDLK_d, Key::D}}) {
    SCOPED_TRACE(c.sym);
    send(key(c.sym, true));
    scene.runFrame();
    EXPECT_TRUE(scene.input().keyDown(c.key));
    send(key(c.sym, true, true));
    scene.runFrame();
    EXPECT_TRUE(scene.input().key(c.key));
    EXPECT_FALSE(scene.input().keyDown(c.key));
    send(key(c.sym, false));
    scene.runFrame();
    EXPECT_TRUE(scene.input().keyUp(c.key));
  }
  send(key(SDLK_q, true));  // no key of the app
  scene.runFrame();
  // Goes through the whole enum, so an unknown key that lands on any entry is caught.
  for (int k = 0; k < static_cast<int>(Key::Count); ++k)
    EXPECT_FALSE(scene.input().key(static_cast<Key>(k)));
}

TEST_F(WindowInputTest, TypingGoesIntoTheClickedFieldInOrderWithBackspace) {
  scene.setPlatform(PlatformFlavour::Editor);
  InputField& typed = field();
  send(text("ignored"));  // nothing focused yet
  click({300, 50});
  ASSERT_TRUE(typed.focused());

  // The typed text adds up to "héllo" and an emoji. Two presses and one repeat of Backspace take
  // the emoji, the o and an l, leaving "hél" for the p. No frame runs in between, so the order of
  // the events alone decides the result.
  for (const SDL_Event& event :
       {text("h"), text("é"), text("llo😀"), key(SDLK_BACKSPACE, true), key(SDLK_BACKSPACE, false),
        key(SDLK_BACKSPACE, true), key(SDLK_BACKSPACE, true, true), text("p"),
        key(SDLK_BACKSPACE, false)}) {
    send(event);
  }
  // Each press and each repeat took one whole character, before the text typed after it.
  EXPECT_EQ(typed.text(), "hélp");
  scene.runFrame();
  EXPECT_EQ(typed.text(), "hélp");  // and none again at the frame

  // The caret stands after the p, so Left puts it between l and p. The new l gives "héllp", and
  // the caret stays behind it, which is why the later s makes "héllsp".
  send(key(SDLK_LEFT, true));
  send(text("l"));
  EXPECT_EQ(typed.text(), "héllp");
  send(key(SDLK_LEFT, false));

  // The field owns the keyboard: s and a type, they are not the S and A keys; Escape is Back.
  send(key(SDLK_s, true));
  send(text("s"));
  send(key(SDLK_ESCAPE, true));
  scene.runFrame();
  EXPECT_FALSE(scene.input().key(Key::S));
  EXPECT_TRUE(scene.input().keyDown(Key::Escape));
  send(key(SDLK_s, false));
  send(key(SDLK_ESCAPE, false));

  // Return drops the focus within the call, so the x sent next has no field to go to and the text
  // stays as it was.
  send(key(SDLK_RETURN, true));
  EXPECT_FALSE(typed.focused());
  send(key(SDLK_RETURN, false));
  send(text("x"));
  scene.runFrame();
  EXPECT_EQ(typed.text(), "héllsp");
}

TEST_F(WindowInputTest, MaskedFieldShowsDotsForTypedText) {
  scene.setPlatform(PlatformFlavour::Editor);
  InputField& secret = field();
  secret.contentType = InputField::ContentType::Password;
  click({300, 50});
  send(text("pä"));
  send(text("ss"));
  // Backspace turns "päss" into "päs". The ä is two bytes but one character, so three dots are
  // shown and not four.
  send(key(SDLK_BACKSPACE, true));
  EXPECT_EQ(secret.text(), "päs");
  EXPECT_EQ(secret.displayText(), "•••");
}

TEST_F(WindowInputTest, WheelScrollsInStepsAtItsPointer) {
  // The event carries its own pointer position and no motion was sent before it, so the mouse
  // position must come from the wheel event: 100.5 * 2 = 201 and 1920 - 0.5 * 2 = 1919.
  send(wheel(1.5f, 100, 0));
  scene.runFrame();
  EXPECT_FLOAT_EQ(scene.input().scrollDelta(), 1.5f);
  EXPECT_FLOAT_EQ(scene.input().mousePosition().x, 201.0f);
  EXPECT_FLOAT_EQ(scene.input().mousePosition().y, 1919.0f);

  send(wheel(2.0f, 100, 0, true));  // "natural" scrolling reports the other way round
  scene.runFrame();
  EXPECT_FLOAT_EQ(scene.input().scrollDelta(), -2.0f);
  // A scroll lasts one frame; with no new event the next frame reads zero.
  scene.runFrame();
  EXPECT_FLOAT_EQ(scene.input().scrollDelta(), 0.0f);
}

TEST_F(WindowInputTest, ClosingTheWindowOrQuittingAsksToClose) {
  // A size change is a window event as well, so this catches code that takes any window event for
  // a close.
  SDL_Event resized{};
  resized.type = SDL_WINDOWEVENT;
  resized.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
  send(resized);
  EXPECT_FALSE(input.closeRequested());

  SDL_Event closed = resized;
  closed.window.event = SDL_WINDOWEVENT_CLOSE;
  send(closed);
  EXPECT_TRUE(input.closeRequested());

  // The fixture's input has already been asked to close, so only a fresh WindowInput can show that
  // quitting does it too.
  WindowInput other;
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  other.handle(quit, geometry, scene);
  EXPECT_TRUE(other.closeRequested());
}

}  // namespace
}  // namespace habitaro
