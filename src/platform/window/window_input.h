#pragma once

#include <optional>

#include <SDL_events.h>
#include <glm/vec2.hpp>

#include "platform/input.h"

namespace habitaro {

class Scene;

// How SDL's window coordinates (points, origin top-left, y down) map to the scene's screen
// (framebuffer pixels, origin bottom-left, y up).
struct WindowGeometry {
  glm::ivec2 windowSize{1};
  glm::ivec2 drawableSize{1};
};

// The screen point at the centre of the window pixel (x, y).
glm::vec2 screenPoint(int x, int y, const WindowGeometry& geometry);
// The app's key for an SDL key, if it has one: Escape (and the Android Back key) is Escape, the
// letters a, s, w and d, and the editing keys.
std::optional<Key> keyFor(SDL_Keycode key);

// Turns a window's SDL events into the scene's input, as the device would deliver it.
//
// Pointer: the primary mouse button. On the scene's editor platform it is the mouse (button and
// position); on android it is finger 0, down while the button is held, so the app behaves as it
// does under touch. The mouse position is kept on both, for the wheel, which scrolls by SDL's
// steps (positive: away from the user). The right button is Input's secondary button, which no
// widget answers (the desktop turns the simulated AR camera with it).
//
// Keyboard: keys go to Input as held or released; SDL's repeats are not new presses. While an
// input field is focused it owns the keyboard, as a phone's on-screen keyboard does: typed text
// (SDL_TEXTINPUT) is inserted into it, and the editing keys act on it at once, each repeat too,
// in the order they came with the text; no key other than Escape (Back) reaches Input then, so
// typing "s" into a search field is not the S key. Releases always reach Input.
class WindowInput {
 public:
  void handle(const SDL_Event& event, const WindowGeometry& geometry, Scene& scene);
  // The window was closed or the app was asked to quit.
  bool closeRequested() const { return closeRequested_; }

 private:
  void handleKey(const SDL_KeyboardEvent& event, Scene& scene);
  void pointerAt(glm::vec2 position, Scene& scene);

  bool pointerHeld_ = false;
  bool closeRequested_ = false;
};

}  // namespace habitaro
