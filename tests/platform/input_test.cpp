/*
 * Checks how raw touch, mouse, key and scroll events become the state that a frame reads. Tests
 * push events into an Input, call beginFrame, and only then read: events are held back until that
 * call, and what was published stays fixed until the next one. Presses and releases that fall
 * between two frames are spread over two frames so that neither is lost. The last test runs the
 * same rule through a Scene, whose runFrame takes the place of the explicit beginFrame.
 */
#include "platform/input.h"

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene.h"

namespace habitaro {
namespace {

using ::testing::ElementsAre;

// Gives the words used in the expected lists. A value outside the enumerators falls out of the
// switch and gives "?", which no case expects, so it shows up as a failure.
const char* nameOf(TouchPhase phase) {
  switch (phase) {
    case TouchPhase::Began:
      return "began";
    case TouchPhase::Moved:
      return "moved";
    case TouchPhase::Stationary:
      return "stationary";
    case TouchPhase::Ended:
      return "ended";
    case TouchPhase::Canceled:
      return "canceled";
  }
  return "?";
}

// What the frames report for finger 7: one word per frame, "none" when it is not there.
struct TouchCase {
  const char* name;
  // One entry per frame, holding the events that arrive before it; nullptr is a frame without
  // events. `phases` needs the same number of entries, since the test records one word for each.
  std::vector<std::function<void(Input&)>> beforeFrame;
  std::vector<std::string> phases;
};

// GoogleTest finds this overload by argument lookup and prints the case name for a failing
// parameter instead of its raw bytes.
void PrintTo(const TouchCase& test, std::ostream* out) {
  *out << test.name;
}

class InputTouchPhases : public ::testing::TestWithParam<TouchCase> {};

TEST_P(InputTouchPhases, ReportOnePhasePerFrame) {
  Input input;
  std::vector<std::string> phases;
  for (const auto& raw : GetParam().beforeFrame) {
    // A nullptr entry becomes an empty std::function, and calling that would throw
    // std::bad_function_call.
    if (raw) raw(input);
    input.beginFrame();
    phases.push_back(input.touchCount() == 0 ? "none" : nameOf(input.touch(0).phase));
    if (input.touchCount() > 0) {
      EXPECT_EQ(input.touch(0).fingerId, 7);
    }
    // Also holds when a press and a release arrive together: one finger must not be listed twice
    // in a frame.
    EXPECT_LE(input.touchCount(), 1);
  }
  EXPECT_EQ(phases, GetParam().phases);
}

// The helpers return the event instead of sending it, so a case can list events before any Input
// exists. The position is captured by value because the lambda outlives this call.
auto down(glm::vec2 at = {10, 20}) {
  return [at](Input& input) { input.touchDown(7, at); };
}
auto moveTo(glm::vec2 at) {
  return [at](Input& input) { input.touchMove(7, at); };
}
auto up() {
  return [](Input& input) { input.touchUp(7); };
}
auto cancel() {
  return [](Input& input) { input.touchCancel(7); };
}
// Joins several events into one step, so they all arrive before the same beginFrame. The comma
// fold runs them from left to right, which keeps down ahead of up.
template <class... Steps>
std::function<void(Input&)> together(Steps... steps) {
  return [=](Input& input) { (steps(input), ...); };
}

// A tap within one frame gap reports began first and holds ended back for the next frame. When a
// known finger moves and lifts in the same gap, ended wins over moved. In Dragged, the second move
// repeats the position 30, 20, so that frame says stationary: the phase follows the change in
// position, not the arrival of an event.
INSTANTIATE_TEST_SUITE_P(
    Finger, InputTouchPhases,
    ::testing::Values(
        TouchCase{"HeldStill",
                  {down(), nullptr, nullptr, up(), nullptr},
                  {"began", "stationary", "stationary", "ended", "none"}},
        TouchCase{"Dragged",
                  {down(), moveTo({30, 20}), moveTo({30, 20}), moveTo({31, 22}), up(), nullptr},
                  {"began", "moved", "stationary", "moved", "ended", "none"}},
        TouchCase{"TappedBetweenFrames",
                  {together(down(), up()), nullptr, nullptr},
                  {"began", "ended", "none"}},
        TouchCase{"MovedAndLiftedBetweenFrames",
                  {down(), together(moveTo({40, 40}), up()), nullptr},
                  {"began", "ended", "none"}},
        TouchCase{"Canceled", {down(), cancel(), nullptr}, {"began", "canceled", "none"}},
        TouchCase{"CanceledBetweenFrames",
                  {together(down(), cancel()), nullptr, nullptr},
                  {"began", "canceled", "none"}},
        TouchCase{"MoveOfALiftedFingerIsIgnored",
                  {down(), up(), moveTo({90, 90}), nullptr},
                  {"began", "ended", "none", "none"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputTouches, PositionsAndDeltasBelongToTheFrame) {
  Input input;
  input.touchDown(1, {100, 200});
  input.beginFrame();
  EXPECT_EQ(input.touch(0).position, glm::vec2(100, 200));
  EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(0, 0));

  // Two moves between frames add up to one delta; the raw move is not seen before the frame.
  input.touchMove(1, {110, 190});
  input.touchMove(1, {130, 170});
  EXPECT_EQ(input.touch(0).position, glm::vec2(100, 200));
  input.touchDown(2, {5, 5});  // a second finger
  input.beginFrame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).position, glm::vec2(130, 170));
  // The delta runs from the last published position, 100, 200, to the newest, 130, 170. The stop
  // at 110, 190 in between leaves no trace.
  EXPECT_EQ(input.touch(0).deltaPosition, glm::vec2(30, -30));
  EXPECT_EQ(input.touch(1).fingerId, 2);
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Began);

  input.touchUp(1);
  input.beginFrame();
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  // A lift carries no position of its own, so the ended touch keeps the last one known.
  EXPECT_EQ(input.touch(0).position, glm::vec2(130, 170));
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Stationary);
  input.beginFrame();
  ASSERT_EQ(input.touchCount(), 1);
  // Once finger 1 is gone, finger 2 moves from index 1 to index 0. An index is valid only within
  // its frame; fingerId is what identifies a finger over time.
  EXPECT_EQ(input.touch(0).fingerId, 2);
}

// The three answers for one button, read together so that a frame can be compared as a whole.
// ElementsAre relies on the defaulted comparison.
struct ButtonState {
  bool held;
  bool down;
  bool up;
  bool operator==(const ButtonState&) const = default;
};

void PrintTo(const ButtonState& state, std::ostream* out) {
  *out << "{held " << state.held << ", down " << state.down << ", up " << state.up << "}";
}

ButtonState mouseOf(const Input& input) {
  return {input.mouseButton(), input.mouseButtonDown(), input.mouseButtonUp()};
}

ButtonState keyOf(const Input& input, Key key) {
  return {input.key(key), input.keyDown(key), input.keyUp(key)};
}

// The frame of a press counts as held as well as down, while the frame of a release is up and no
// longer held.
constexpr ButtonState kPressed{true, true, false};
constexpr ButtonState kHeld{true, false, false};
constexpr ButtonState kReleased{false, false, true};
constexpr ButtonState kIdle{false, false, false};

TEST(InputButtons, MouseButtonIsDownHeldAndUpInTurn) {
  Input input;
  std::vector<ButtonState> frames;
  auto frame = [&] {
    input.beginFrame();
    frames.push_back(mouseOf(input));
  };
  input.setMouseButton(true);
  frame();
  frame();
  input.setMouseButton(false);
  frame();
  frame();
  // A click between two frames is still seen: down in one frame, up in the next.
  input.setMouseButton(true);
  input.setMouseButton(false);
  frame();
  frame();
  frame();
  // The first four states come from the slow press and release, the last three from the quick
  // click. The click had already ended before its first frame, yet that frame still reports the
  // button as held.
  EXPECT_THAT(frames, ElementsAre(kPressed, kHeld, kReleased, kIdle, kPressed, kReleased, kIdle));

  input.setMousePosition({320, 40});
  EXPECT_EQ(input.mousePosition(), glm::vec2(0, 0));
  input.beginFrame();
  EXPECT_EQ(input.mousePosition(), glm::vec2(320, 40));
}

TEST(InputButtons, KeysAreDownHeldAndUpInTurn) {
  Input input;
  std::vector<ButtonState> frames;
  auto frame = [&] {
    input.beginFrame();
    frames.push_back(keyOf(input, Key::Escape));
    EXPECT_EQ(keyOf(input, Key::Return), kIdle);  // other keys are untouched
  };
  input.setKey(Key::Escape, true);
  frame();
  frame();
  input.setKey(Key::Escape, false);
  frame();
  frame();
  // A key tapped between two frames (a scenario's "key escape") is not lost.
  input.setKey(Key::Escape, true);
  input.setKey(Key::Escape, false);
  frame();
  frame();
  frame();
  EXPECT_THAT(frames, ElementsAre(kPressed, kHeld, kReleased, kIdle, kPressed, kReleased, kIdle));
}

TEST(InputButtons, ScrollAddsUpBetweenFramesAndLastsOneFrame) {
  Input input;
  input.setScrollDelta(1.5f);
  input.setScrollDelta(-0.5f);
  input.beginFrame();
  // The two events are summed, 1.5 - 0.5 = 1.0; the later one does not replace the earlier.
  EXPECT_FLOAT_EQ(input.scrollDelta(), 1.0f);
  input.beginFrame();
  EXPECT_FLOAT_EQ(input.scrollDelta(), 0.0f);
}

TEST(InputKeys, NamesAsScriptsWriteThem) {
  const std::pair<const char*, Key> known[] = {
      {"escape", Key::Escape}, {"a", Key::A},
      {"s", Key::S},           {"backspace", Key::Backspace},
      {"delete", Key::Delete}, {"return", Key::Return},
      {"left", Key::Left},     {"right", Key::Right},
      {"home", Key::Home},     {"end", Key::End}};
  for (const auto& [name, key] : known)
    EXPECT_EQ(keyFromName(name), key) << name;
  // Names match exactly and in lower case only, so "Escape" fails where "escape" works. Common
  // aliases such as "esc" and "enter" are not accepted, and neither is the letter "b".
  for (const char* unknown : {"", "Escape", "enter", "esc", "b"})
    EXPECT_EQ(keyFromName(unknown), std::nullopt) << unknown;
}

// Reads the first touch in update and late update; during its update it lifts the finger.
struct TouchReader : Component {
  std::vector<std::string> seen;
  void update() override {
    seen.push_back(describe());
    // This raw event waits for the next frame, so lateUpdate in the same frame must still see what
    // update saw. Later updates lift a finger that is already up, which has to change nothing.
    scene().input().touchUp(0);
  }
  void lateUpdate() override { seen.push_back(describe()); }
  std::string describe() const {
    const Input& input = scene().input();
    return input.touchCount() == 0 ? "none" : nameOf(input.touch(0).phase);
  }
};

TEST(InputInScene, TheFrameReadsInputOnceAtItsStart) {
  Scene scene;
  TouchReader& reader = scene.createObject("reader").addComponent<TouchReader>();
  scene.input().touchDown(0, {1, 1});
  scene.runFrame();
  scene.runFrame();
  scene.runFrame();
  // Two words per frame, from update and then lateUpdate. They agree within each frame: began
  // twice, ended twice, none twice, although the finger was lifted between the first two.
  EXPECT_THAT(reader.seen, ElementsAre("began", "began", "ended", "ended", "none", "none"));
}

}  // namespace
}  // namespace habitaro
