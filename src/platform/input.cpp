/*
 * Collects raw touch, mouse, key and scroll changes as they arrive and turns them into one steady
 * picture per frame. The setters write only raw state, which readers don't see until beginFrame()
 * publishes it and clears the per-frame marks. A touch stays in the raw list after it lifts, until
 * a frame has reported its end.
 */
#include "platform/input.h"

#include <algorithm>
#include <string>

namespace habitaro {

std::optional<Key> keyFromName(std::string_view name) {
  static constexpr std::pair<std::string_view, Key> kNames[] = {
      {"escape", Key::Escape},
      {"a", Key::A},
      {"s", Key::S},
      {"backspace", Key::Backspace},
      {"delete", Key::Delete},
      {"return", Key::Return},
      {"left", Key::Left},
      {"right", Key::Right},
      {"home", Key::Home},
      {"end", Key::End},
      {"tab", Key::Tab},
      {"shift", Key::Shift},
      {"control", Key::Control},
      {"w", Key::W},
      {"d", Key::D},
  };
  for (const auto& [keyName, key] : kNames) {
    // The match is exact and case-sensitive: "escape" is found, "Escape" gives nullopt.
    if (keyName == name) return key;
  }
  return std::nullopt;
}

void Input::touchDown(int id, glm::vec2 position) {
  auto found =
      std::find_if(raw_.begin(), raw_.end(), [&](const RawTouch& t) { return t.id == id; });
  // A second down for a held id counts as a move, so each id keeps a single raw entry.
  if (found != raw_.end() && found->down) {
    touchMove(id, position);
    return;
  }
  // The finger lifted and came back before a frame reported its end. The new entry replaces the
  // old one and shows as Began, with no Ended between.
  if (found != raw_.end()) raw_.erase(found);
  raw_.push_back({id, position, true, true, false, false});
}

void Input::touchMove(int id, glm::vec2 position) {
  for (auto& touch : raw_) {
    if (touch.id == id && touch.down) {
      // The mark sticks until the next frame: going from x 5 to 9 and back to 5 reports Moved with
      // a zero delta.
      touch.moved = touch.moved || touch.position != position;
      touch.position = position;
    }
  }
}

void Input::touchUp(int id) {
  for (auto& touch : raw_) {
    if (touch.id == id) touch.down = false;
  }
}

void Input::touchCancel(int id) {
  for (auto& touch : raw_) {
    if (touch.id == id) {
      touch.down = false;
      // A cancel also clears `down`, so beginFrame() must test `canceled` before `down`, or it
      // would report Ended.
      touch.canceled = true;
    }
  }
}

void Input::setMouseButton(bool held) {
  mouseButton_.set(held);
}

void Input::setSecondaryMouseButton(bool held) {
  secondaryMouseButton_.set(held);
}

void Input::setMousePosition(glm::vec2 position) {
  rawMousePosition_ = position;
}

void Input::setKey(Key key, bool held) {
  keys_[index(key)].set(held);
}

void Input::beginFrame() {
  previous_ = touches_;
  touches_.clear();
  for (auto& raw : raw_) {
    auto before = std::find_if(previous_.begin(), previous_.end(),
                               [&](const Touch& t) { return t.fingerId == raw.id; });
    Touch touch;
    touch.fingerId = raw.id;
    touch.position = raw.position;
    // `began` matters when an id is reused: the last frame may still list the earlier press as
    // unfinished, and its position must not feed the new delta.
    const bool known = before != previous_.end() && before->phase != TouchPhase::Ended &&
                       before->phase != TouchPhase::Canceled && !raw.began;
    touch.deltaPosition = known ? raw.position - before->position : glm::vec2(0.0f);
    if (!known) {
      touch.phase = TouchPhase::Began;
    } else if (raw.canceled) {
      touch.phase = TouchPhase::Canceled;
    } else if (!raw.down) {
      touch.phase = TouchPhase::Ended;
    } else if (raw.moved) {
      touch.phase = TouchPhase::Moved;
    } else {
      touch.phase = TouchPhase::Stationary;
    }
    touches_.push_back(touch);
    raw.began = false;
    raw.moved = false;
  }
  // A touch that began and ended between two frames still shows as Began for one frame and
  // ends in the next; a touch that has reported Ended or Canceled is gone.
  raw_.erase(std::remove_if(raw_.begin(), raw_.end(),
                            [&](const RawTouch& raw) {
                              auto now = std::find_if(
                                  touches_.begin(), touches_.end(),
                                  [&](const Touch& t) { return t.fingerId == raw.id; });
                              return now != touches_.end() && (now->phase == TouchPhase::Ended ||
                                                               now->phase == TouchPhase::Canceled);
                            }),
             raw_.end());

  mouseButton_.advance();
  secondaryMouseButton_.advance();
  mousePosition_ = rawMousePosition_;
  for (auto& key : keys_)
    key.advance();
  // Deltas add up between frames: 1 and then 2 read as 3 for one frame, then 0.
  scroll_ = pendingScroll_;
  pendingScroll_ = 0.0f;
}

}  // namespace habitaro
