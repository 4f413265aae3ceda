/*
 * Translates SDL events into the scene's Input and, for typed text and the keys of a focused
 * field, into its EventSystem. Pointer events are converted by screenPoint() and pass through
 * pointerAt() before any button or wheel change, so the position is current when the change
 * arrives. pointerHeld_ carries the primary button's state from one event to the next;
 * closeRequested_ stays set once raised.
 */
#include "platform/window/window_input.h"

#include "platform/scene.h"
#include "platform/ui/event_system.h"
#include "platform/ui/input_field.h"

namespace habitaro {
namespace {

constexpr int kPointerFinger = 0;

// Also null when the scene has no EventSystem; key presses then go to Input.
InputField* focusedField(Scene& scene) {
  EventSystem* events = EventSystem::find(scene);
  return events ? events->focusedField() : nullptr;
}

}  // namespace

// Adding 0.5 aims at the pixel's centre. With a 100 x 100 window and a 200 x 200 drawable, (0, 0)
// scales to (1, 1) and flips to (1, 199). Neither component of windowSize may be zero, as it is
// the divisor.
glm::vec2 screenPoint(int x, int y, const WindowGeometry& geometry) {
  const glm::vec2 scale = glm::vec2(geometry.drawableSize) / glm::vec2(geometry.windowSize);
  const glm::vec2 pixel = (glm::vec2(static_cast<float>(x), static_cast<float>(y)) + 0.5f) * scale;
  return {pixel.x, static_cast<float>(geometry.drawableSize.y) - pixel.y};
}

std::optional<Key> keyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK:
      return Key::Escape;
    case SDLK_a:
      return Key::A;
    case SDLK_s:
      return Key::S;
    case SDLK_w:
      return Key::W;
    case SDLK_d:
      return Key::D;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_DELETE:
      return Key::Delete;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_LEFT:
      return Key::Left;
    case SDLK_RIGHT:
      return Key::Right;
    case SDLK_HOME:
      return Key::Home;
    case SDLK_END:
      return Key::End;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return Key::Shift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return Key::Control;
    default:
      return std::nullopt;
  }
}

void WindowInput::handle(const SDL_Event& event, const WindowGeometry& geometry, Scene& scene) {
  Input& input = scene.input();
  switch (event.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
      break;
    case SDL_MOUSEMOTION:
      pointerAt(screenPoint(event.motion.x, event.motion.y, geometry), scene);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool held = event.type == SDL_MOUSEBUTTONDOWN;
      if (event.button.button == SDL_BUTTON_RIGHT) {
        pointerAt(screenPoint(event.button.x, event.button.y, geometry), scene);
        input.setSecondaryMouseButton(held);
        break;
      }
      if (event.button.button != SDL_BUTTON_LEFT) break;
      const glm::vec2 position = screenPoint(event.button.x, event.button.y, geometry);
      // Must run before pointerHeld_ changes: on Android a press then sends touchDown without a
      // touchMove, while a release first moves the finger to its last position and then lifts it.
      pointerAt(position, scene);
      if (scene.platform() == PlatformFlavour::Editor) {
        input.setMouseButton(held);
      } else if (held && !pointerHeld_) {
        // The pointerHeld_ tests keep touches paired: a second press starts no new touch, and a
        // release without a press ends none.
        input.touchDown(kPointerFinger, position);
      } else if (!held && pointerHeld_) {
        input.touchUp(kPointerFinger);
      }
      pointerHeld_ = held;
      break;
    }
    case SDL_MOUSEWHEEL: {
      pointerAt(screenPoint(event.wheel.mouseX, event.wheel.mouseY, geometry), scene);
      const float steps = event.wheel.preciseY;
      // SDL reverses the sign for a flipped wheel, so negating it makes positive mean away from
      // the user again.
      input.setScrollDelta(event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -steps : steps);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      handleKey(event.key, scene);
      break;
    case SDL_TEXTINPUT:
      if (EventSystem* events = EventSystem::find(scene)) events->typeText(event.text.text);
      break;
    default:
      break;
  }
}

void WindowInput::handleKey(const SDL_KeyboardEvent& event, Scene& scene) {
  const std::optional<Key> key = keyFor(event.keysym.sym);
  if (!key) return;
  const bool down = event.type == SDL_KEYDOWN;
  // While a field is focused its keys act at every press and every repeat of a held key.
  if (down && *key != Key::Escape && *key != Key::Shift && *key != Key::Control) {
    // Releases skip this test, so a key pressed before the field gained focus does not stay held
    // in Input. Shift and Control skip it as well as Escape, and reach Input even while a field is
    // focused.
    if (focusedField(scene)) {
      if (EventSystem* events = EventSystem::find(scene)) events->pressKey(*key);
      return;
    }
  }
  // Repeats while held are no new press: Input only counts a release and a press.
  scene.input().setKey(*key, down);
}

void WindowInput::pointerAt(glm::vec2 position, Scene& scene) {
  Input& input = scene.input();
  input.setMousePosition(position);
  // Without the button held no finger is down, so hovering only updates the mouse position.
  if (scene.platform() == PlatformFlavour::Android && pointerHeld_) {
    input.touchMove(kPointerFinger, position);
  }
}

}  // namespace habitaro
