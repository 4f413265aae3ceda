#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

namespace habitaro {

enum class TouchPhase : std::uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  glm::vec2 position{0.0f};  // screen pixels, origin bottom-left, y up
  glm::vec2 deltaPosition{0.0f};
  TouchPhase phase = TouchPhase::Began;
};

enum class Key : std::uint8_t {
  Escape,
  A,
  S,
  Backspace,
  Delete,
  Return,
  Left,
  Right,
  Home,
  End,
  Tab,
  Shift,    // either one
  Control,  // either one
  W,
  D,
  Count
};
// "escape", "a", "s", ... as scenario scripts write them.
std::optional<Key> keyFromName(std::string_view name);

// What the app decides by platform: the Back key exists on android; the editor has a mouse in
// place of the first touch.
enum class PlatformFlavour : std::uint8_t { Android, Editor };

// The input of one frame. The platform (window, scenario runner, test) sets the raw state at any
// time; beginFrame() turns the changes since the last frame into phases and "this frame" flags,
// which stay the same for the whole frame.
class Input {
 public:
  // Raw state.
  void touchDown(int id, glm::vec2 position);
  void touchMove(int id, glm::vec2 position);
  void touchUp(int id);
  void touchCancel(int id);
  void setMouseButton(bool held);
  // The desktop's other (right) mouse button; a phone has none, and no widget answers it.
  void setSecondaryMouseButton(bool held);
  void setMousePosition(glm::vec2 position);
  void setKey(Key key, bool held);
  void setScrollDelta(float delta) { pendingScroll_ += delta; }

  // Called by the scene at the start of each frame.
  void beginFrame();

  // What components read.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& touch(int index) const { return touches_.at(static_cast<std::size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }
  bool mouseButton() const { return mouseButton_.held; }
  bool mouseButtonDown() const { return mouseButton_.down; }
  bool mouseButtonUp() const { return mouseButton_.up; }
  bool secondaryMouseButton() const { return secondaryMouseButton_.held; }
  glm::vec2 mousePosition() const { return mousePosition_; }
  bool key(Key key) const { return keys_[index(key)].held; }
  bool keyDown(Key key) const { return keys_[index(key)].down; }
  bool keyUp(Key key) const { return keys_[index(key)].up; }
  float scrollDelta() const { return scroll_; }

 private:
  static std::size_t index(Key key) { return static_cast<std::size_t>(key); }

  // A mouse button or a key. The platform sets the raw state at any time; a frame sees it held,
  // gone down or gone up. A tap between two frames is down (and held) for one frame and up in the
  // next, so it is never lost.
  struct ButtonState {
    bool raw = false;
    bool pressedSinceFrame = false;
    bool held = false;
    bool down = false;
    bool up = false;

    void set(bool nowHeld) {
      if (nowHeld && !raw) pressedSinceFrame = true;
      raw = nowHeld;
    }
    void advance() {
      const bool wasHeld = held;
      held = raw || (pressedSinceFrame && !wasHeld);
      pressedSinceFrame = false;
      down = held && !wasHeld;
      up = wasHeld && !raw;
      if (up) held = false;
    }
  };

  struct RawTouch {
    int id;
    glm::vec2 position;
    bool down;   // held now
    bool began;  // went down since the last frame
    bool canceled;
    bool moved;
  };

  std::vector<RawTouch> raw_;
  std::vector<Touch> touches_;
  std::vector<Touch> previous_;
  ButtonState mouseButton_;
  ButtonState secondaryMouseButton_;
  glm::vec2 rawMousePosition_{0.0f};
  glm::vec2 mousePosition_{0.0f};
  std::array<ButtonState, static_cast<std::size_t>(Key::Count)> keys_{};
  float pendingScroll_ = 0.0f;
  float scroll_ = 0.0f;
};

}  // namespace habitaro
