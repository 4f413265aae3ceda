/*
 * Drives routines, which are coroutines that a component starts and a scene resumes, through whole
 * frames and checks what happens in which order. A `Host` component and the small coroutines write
 * text plus a frame number into one journal, so a wrong frame and a wrong order both show up when
 * a test compares it entry by entry. The `RoutineTest` fixture owns the clock, the log sink, the
 * journal and a scene with one host, and `runFrames` moves time on. Draining empties the journal,
 * so an expectation covers what happened since the previous drain.
 */
#include "platform/routine.h"

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/scene.h"

namespace habitaro {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

using Journal = std::vector<std::string>;

// Notes its updates and late updates with the frame number, and runs `onUpdate` once, from inside
// the update of the next frame, so that routines can be started mid-frame.
class Host : public Component {
 public:
  explicit Host(Journal& journal) : journal_(&journal) {}

  void update() override {
    if (logFrames) note("update");
    // The callback is moved out before it is called. That makes it run once, keeps the callable
    // alive in a temporary until the call returns, and lets the callback set `onUpdate` again for
    // a later frame.
    if (onUpdate) std::exchange(onUpdate, nullptr)(*this);
  }
  void lateUpdate() override {
    if (logFrames) note("late");
  }
  void onDestroy() override { note("host destroyed"); }

  // The count is 0 before the first frame, and between frames it is still that of the frame just
  // run, so something noted after frame 3 and before frame 4 carries a 3.
  void note(const std::string& what) {
    journal_->push_back(what + " " + std::to_string(scene().time().frameCount));
  }

  std::function<void(Host&)> onUpdate;
  bool logFrames = true;

 private:
  Journal* journal_;
};

// Notes when the coroutine frame holding it is released, which is how a stopped routine ends.
struct Guard {
  // The destructor writes through this pointer, so the host must still be readable when the
  // coroutine frame is released, even if its onDestroy has already run.
  Host* host;
  std::string name;
  ~Guard() { host->note(name + " released"); }
};

// `name` is taken by value so that it lives in the coroutine frame; a reference could dangle while
// the routine waits. With `frames` 2, a routine begun in frame 1 passes frame 2 silently and notes
// its end in frame 3. With 0 it ends without suspending.
Routine steps(Host* host, std::string name, int frames) {
  host->note(name + " begins");
  for (int i = 0; i < frames; ++i)
    co_await nextFrame();
  host->note(name + " ends");
}

// The loop has no exit, so the routine ends when its coroutine frame is destroyed, and the guard's
// note is the proof of that. The first tick comes one frame after the start, because the wait
// stands before the note.
Routine tickForever(Host* host, std::string name) {
  Guard guard{host, name};
  for (;;) {
    co_await nextFrame();
    host->note(name);
  }
}

// A power of two, so that sums of frame durations are exact.
constexpr double kDelta = 0.25;

class RoutineTest : public ::testing::Test {
 protected:
  RoutineTest() { scene_.log().addSink(logSink_); }

  // Leaves an empty journal behind, so a second call with nothing in between returns an empty
  // list.
  Journal drain() { return std::exchange(journal_, {}); }
  void runFrames(int count) {
    for (int i = 0; i < count; ++i)
      scene_.runFrame();
  }
  // Keeps the order in which the entries were logged, which the test of exceptions relies on when
  // it compares three messages in sequence.
  std::vector<std::string> logTexts(LogLevel level) const {
    std::vector<std::string> texts;
    for (const auto& entry : logSink_->entries()) {
      if (entry.level == level) texts.push_back(entry.text);
    }
    return texts;
  }

  // The order of these members matters. The clock must exist before `clock_` binds to it, and
  // `clock_` must bind before the pointer is moved into the scene; the move hands over ownership
  // but leaves the clock at its address, so tests can still steer it. Members are destroyed in
  // reverse, so the scene goes before the journal and the sink.
  std::unique_ptr<SteppedClock> ownedClock_ = std::make_unique<SteppedClock>(kDelta);
  SteppedClock& clock_ = *ownedClock_;
  std::shared_ptr<MemoryLogSink> logSink_ = std::make_shared<MemoryLogSink>();
  Journal journal_;  // outlives the scene, whose teardown still reports
  Scene scene_{std::move(ownedClock_)};
  GameObject& room_ = scene_.createObject("room");
  GameObject& object_ = scene_.createObject("object", &room_);
  Host& host_ = object_.addComponent<Host>(journal_);
};

// --- Waits ------------------------------------------------------------------------------------

TEST_F(RoutineTest, NextFrameResumesInTheNextFrameAfterUpdatesAndBeforeLateUpdate) {
  // Begun in the update of frame 1, the routine waits twice. Its resumption in frame 2 leaves no
  // entry, and the one in frame 3 falls between "update 3" and "late 3", which pins the place of
  // the resume phase within a frame.
  host_.onUpdate = [](Host& host) { host.startRoutine(steps(&host, "r", 2)); };
  runFrames(3);
  EXPECT_THAT(drain(), ElementsAre("update 1", "r begins 1", "late 1", "update 2", "late 2",
                                   "update 3", "r ends 3", "late 3"));

  // Started between frames, the coming frame is the next one.
  host_.startRoutine(steps(&host_, "s", 1));
  runFrames(1);
  // "s begins 3" shows that startRoutine runs the body up to its first wait before it returns,
  // without waiting for a frame.
  EXPECT_THAT(drain(), ElementsAre("s begins 3", "update 4", "s ends 4", "late 4"));
}

Routine noteAfter(Host* host, double delay) {
  co_await seconds(delay);
  host->note("due");
}

// One wait of `delay` seconds begun in frame 1, at frame time 0, and the frame in which it must
// end.
struct SecondsCase {
  const char* name;
  double delay;
  double deltaFromFrame2;  // the clock's frame duration from frame 2 on
  int expectedFrame;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Failures then show the case name in place of raw bytes.
void PrintTo(const SecondsCase& test, std::ostream* out) {
  *out << test.name;
}

class RoutineSeconds : public RoutineTest, public ::testing::WithParamInterface<SecondsCase> {};

TEST_P(RoutineSeconds, ResumesInTheFirstLaterFrameWhoseFrameTimeHasReachedTheDelay) {
  // Started in the update of frame 1, at frame time 0. Real time races ahead and does not count.
  host_.logFrames = false;
  const SecondsCase& test = GetParam();
  host_.onUpdate = [&](Host& host) { host.startRoutine(noteAfter(&host, test.delay)); };
  runFrames(1);
  // Changed after frame 1 has run, so the wait begins at frame time 0 in every case and the new
  // duration counts from frame 2 on.
  clock_.setDelta(test.deltaFromFrame2);
  for (int frame = 2; frame <= 8; ++frame) {
    // If real time counted, 100 seconds per frame would make every wait due in frame 2, and the
    // cases that expect frame 3 or 5 would fail.
    clock_.advanceRealTime(100.0);
    scene_.runFrame();
  }
  // The loop runs on to frame 8, past the latest expected frame, so this exact match also shows
  // that the routine resumes just once.
  EXPECT_THAT(drain(), ElementsAre("due " + std::to_string(test.expectedFrame)));
}

// With frames of 0.25, frame 2 is at 0.25 and frame 3 at 0.5, so delays of 0.3 and 0.5 both end in
// frame 3. With frames of 1.0, frame 2 is at 1.0 and frame 3 at 2.0, the first to reach 1.5. With
// frames of 0.0625, 0.25 is reached after four of them, in frame 5. The last argument turns the
// case name into the test name, which must be letters and digits.
INSTANTIATE_TEST_SUITE_P(FrameTime, RoutineSeconds,
                         ::testing::Values(SecondsCase{"ExactlyTwoFrames", 0.5, kDelta, 3},
                                           SecondsCase{"BetweenFrames", 0.3, kDelta, 3},
                                           SecondsCase{"ZeroWaitsForTheNextFrame", 0.0, kDelta, 2},
                                           SecondsCase{"NegativeWaitsForTheNextFrame", -1.0, kDelta,
                                                       2},
                                           SecondsCase{"LongerFrames", 1.5, 1.0, 3},
                                           SecondsCase{"ShorterFrames", 0.25, 0.0625, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, AWaitBegunThisFrameDoesNotHoldBackAnOlderOneThatIsDue) {
  host_.logFrames = false;
  host_.startRoutine(noteAfter(&host_, 0.5));  // due in frame 3
  runFrames(2);
  // Begun in the update of frame 3 with a negative delay, this wait has an earlier due time than
  // the older one, yet it may not end before frame 4. The older wait must still end in frame 3 and
  // not queue up behind it.
  host_.onUpdate = [](Host& host) { host.startRoutine(noteAfter(&host, -1.0)); };
  runFrames(2);
  EXPECT_THAT(drain(), ElementsAre("due 3", "due 4"));
}

// Holds a handle and not a reference, so it can ask whether the object still exists after it may
// have been destroyed. The second wait is begun during the end-of-frame phase and must last until
// that phase of the following frame.
Routine atEndOfFrames(Host* host, Ref<GameObject> watched) {
  co_await endOfFrame();
  host->note(watched ? "end of frame, watched alive" : "end of frame, watched gone");
  co_await endOfFrame();
  host->note(watched ? "end of frame, watched alive" : "end of frame, watched gone");
}

TEST_F(RoutineTest, EndOfFrameResumesAfterRenderAndBeforeDeferredDestruction) {
  scene_.setRenderer([&](Scene& scene) {
    journal_.push_back("render " + std::to_string(scene.time().frameCount));
  });
  GameObject& vase = scene_.createObject("vase");
  host_.onUpdate = [&](Host& host) {
    // Deferred destruction: the vase has to survive until the routine's first resumption at the
    // end of frame 1 and be gone by the second, in frame 2. If the two steps at the end of the
    // frame were swapped, the first note would already say "gone".
    scene_.destroy(vase);
    host.startRoutine(atEndOfFrames(&host, vase));
  };
  runFrames(2);
  EXPECT_THAT(drain(),
              ElementsAre("update 1", "late 1", "render 1", "end of frame, watched alive 1",
                          "update 2", "late 2", "render 2", "end of frame, watched gone 2"));
}

// --- Awaiting routines ------------------------------------------------------------------------

Routine parentOfTwo(Host* host) {
  host->note("parent before");
  // The child is awaited directly and not passed to startRoutine, so it runs as part of this
  // routine and the parent stays suspended until it ends.
  co_await steps(host, "child", 2);
  host->note("parent after");
  co_await steps(host, "quick child", 0);  // ends without waiting: no frame is lost
  host->note("parent done");
}

TEST_F(RoutineTest, AwaitingAChildRunsItAtOnceAndGoesOnWhenItEnds) {
  host_.logFrames = false;
  const RoutineHandle parent = host_.startRoutine(parentOfTwo(&host_));
  EXPECT_THAT(drain(), ElementsAre("parent before 0", "child begins 0"));
  EXPECT_TRUE(parent.running());
  runFrames(1);
  // The child did resume in frame 1, but `steps` notes just its begin and its end, so nothing is
  // expected here.
  EXPECT_THAT(drain(), IsEmpty());
  runFrames(1);
  // The child's end, the parent's continuation, the whole second child and the parent's end all
  // fall into frame 2. A child that ends, or that does not wait at all, costs its parent no extra
  // frame.
  EXPECT_THAT(drain(), ElementsAre("child ends 2", "parent after 2", "quick child begins 2",
                                   "quick child ends 2", "parent done 2"));
  EXPECT_FALSE(parent.running());
}

// Awaits a routine that was started separately. If the target has already ended, or the handle
// refers to nothing, the wait is over at once.
Routine awaitHandle(Host* host, RoutineHandle target, std::string name) {
  co_await target;
  host->note(name + " woke");
}

TEST_F(RoutineTest, AwaitingAHandleGoesOnWhenThatRoutineEndsOrIsStopped) {
  host_.logFrames = false;
  const RoutineHandle slow = host_.startRoutine(steps(&host_, "slow", 2));
  const RoutineHandle doomed = host_.startRoutine(tickForever(&host_, "doomed"));
  // With no frames to wait for, this routine runs to its end inside startRoutine, so the returned
  // handle is already not running.
  const RoutineHandle finished = host_.startRoutine(steps(&host_, "instant", 0));
  EXPECT_TRUE(slow.running());
  EXPECT_FALSE(finished.running());
  EXPECT_FALSE(RoutineHandle().running());
  drain();

  host_.startRoutine(awaitHandle(&host_, finished, "after finished"));
  host_.startRoutine(awaitHandle(&host_, RoutineHandle(), "after nothing"));
  EXPECT_THAT(drain(), ElementsAre("after finished woke 0", "after nothing woke 0"));

  host_.startRoutine(awaitHandle(&host_, slow, "after slow"));
  host_.startRoutine(awaitHandle(&host_, doomed, "after doomed"));
  runFrames(1);
  EXPECT_THAT(drain(), ElementsAre("doomed 1"));
  // The guard's note arrives before the next frame, so stopping releases the coroutine frame
  // inside this call. The routine waiting for it does not wake here but in the coming frame, as
  // "after doomed woke 2" shows.
  host_.stopRoutine(doomed);
  EXPECT_THAT(drain(), ElementsAre("doomed released 1"));
  EXPECT_FALSE(doomed.running());
  runFrames(1);
  EXPECT_THAT(drain(), ElementsAre("slow ends 2", "after slow woke 2", "after doomed woke 2"));
  EXPECT_FALSE(slow.running());
}

// Switching off the lamp stops its routine at once, while the watcher belongs to an object that
// stays active and wakes in frame 2. The further frame shows that it wakes just once.
TEST_F(RoutineTest, AwaitingARoutineOfAnotherObjectGoesOnWhenThatObjectIsSwitchedOff) {
  host_.logFrames = false;
  GameObject& lamp = scene_.createObject("lamp");
  Host& lampHost = lamp.addComponent<Host>(journal_);
  lampHost.logFrames = false;
  const RoutineHandle glow = lampHost.startRoutine(tickForever(&lampHost, "glow"));
  host_.startRoutine(awaitHandle(&host_, glow, "watcher"));
  runFrames(1);
  lamp.setActive(false);
  EXPECT_FALSE(glow.running());
  runFrames(2);
  EXPECT_THAT(drain(), ElementsAre("glow 1", "glow released 1", "watcher woke 2"));
}

// --- Stopping ---------------------------------------------------------------------------------

Routine guardedParent(Host* host) {
  Guard guard{host, "parent"};
  // The awaited child ticks without end, so the note below it would appear only if stopping the
  // child let the parent go on.
  co_await tickForever(host, "child");
  host->note("parent after");
}

Routine guardedWaiter(Host* host, RoutineHandle target) {
  Guard guard{host, "waiter"};
  co_await target;
  host->note("waiter after");
}

TEST_F(RoutineTest, StoppingARoutineStopsTheRoutinesItAwaits) {
  host_.logFrames = false;
  const RoutineHandle parent = host_.startRoutine(guardedParent(&host_));
  runFrames(1);
  EXPECT_THAT(drain(), ElementsAre("child 1"));
  host_.stopRoutine(parent);
  // Release goes from the inside out: the awaited child first, then the parent that waits for it.
  EXPECT_THAT(drain(), ElementsAre("child released 1", "parent released 1"));
  EXPECT_FALSE(parent.running());
  runFrames(2);
  EXPECT_THAT(drain(), IsEmpty());

  // The same through a handle: the awaited routine is stopped with its waiter.
  const RoutineHandle target = host_.startRoutine(tickForever(&host_, "target"));
  const RoutineHandle waiter = host_.startRoutine(guardedWaiter(&host_, target));
  // The target was started on its own and is merely awaited through a handle, yet it is stopped
  // too, and before its waiter. Two waiters on one handle therefore share its fate when either is
  // stopped.
  host_.stopRoutine(waiter);
  EXPECT_THAT(drain(), ElementsAre("target released 3", "waiter released 3"));
  EXPECT_FALSE(target.running());
  runFrames(1);
  EXPECT_THAT(drain(), IsEmpty());
}

TEST_F(RoutineTest, StoppingOneOfManyLeavesTheOthersRunning) {
  host_.logFrames = false;
  std::vector<RoutineHandle> handles;
  for (int i = 0; i < 5; ++i)
    handles.push_back(host_.startRoutine(tickForever(&host_, "t" + std::to_string(i))));
  // Takes out entries from the middle, so the later check on "t0", "t2" and "t4" shows that the
  // rest neither lose a tick nor change their order.
  host_.stopRoutine(handles[1]);
  host_.stopRoutine(handles[3]);
  // Another component cannot stop what it does not own.
  GameObject& other = scene_.createObject("other");
  Host& stranger = other.addComponent<Host>(journal_);
  stranger.logFrames = false;
  stranger.stopRoutine(handles[0]);
  drain();
  runFrames(1);
  EXPECT_THAT(drain(), ElementsAre("t0 1", "t2 1", "t4 1"));
  host_.stopRoutine(handles[4]);
  // Stopping a routine that has already been stopped does nothing: a single release is noted.
  host_.stopRoutine(handles[4]);
  EXPECT_THAT(drain(), ElementsAre("t4 released 1"));
  runFrames(1);
  EXPECT_THAT(drain(), ElementsAre("t0 2", "t2 2"));
  host_.stopAllRoutines();
  EXPECT_FALSE(handles[0].running());
  EXPECT_FALSE(handles[2].running());
  // Unordered on purpose: the order in which stopAllRoutines releases routines is left open.
  EXPECT_THAT(drain(), UnorderedElementsAre("t2 released 2", "t0 released 2"));
  runFrames(1);
  EXPECT_THAT(drain(), IsEmpty());
}

// Takes a pointer because the handle does not exist until startRoutine has returned. The first
// wait makes sure of that: `*self` is read in frame 1, after the test has assigned it. The handle
// must outlive the routine.
Routine stopsItself(Host* host, const RoutineHandle* self) {
  Guard guard{host, "self"};
  co_await nextFrame();
  // A coroutine frame cannot be released while its own code is running, so the stop takes effect
  // at the next co_await and the line after this one still runs.
  host->stopRoutine(*self);
  host->note("goes on to its next wait");
  co_await nextFrame();
  host->note("never");
}

TEST_F(RoutineTest, ARoutineThatStopsItselfEndsAtItsNextWait) {
  host_.logFrames = false;
  RoutineHandle self;
  self = host_.startRoutine(stopsItself(&host_, &self));
  runFrames(3);
  EXPECT_THAT(drain(), ElementsAre("goes on to its next wait 1", "self released 1"));
  EXPECT_FALSE(self.running());
}

// With `immediately`, onDestroy runs inside the call and the routine ends at its next wait,
// endOfFrame. Otherwise the object lives until the end of the frame, so that wait completes and
// the routine ends at the nextFrame after it. In both cases the notes after the call still go
// through `host`, so its memory must last beyond the destruction.
Routine destroysItsObject(Host* host, bool immediately) {
  Guard guard{host, "destroyer"};
  co_await nextFrame();
  if (immediately) {
    host->scene().destroyImmediate(host->gameObject());
  } else {
    host->scene().destroy(host->gameObject());
  }
  host->note("still running");
  co_await endOfFrame();
  host->note("at end of frame");
  co_await nextFrame();
  host->note("never");
}

Routine destroysFromAChild(Host* host) {
  Guard guard{host, "outer"};
  // Here the child is the one running when the object is destroyed, while this outer routine is
  // suspended.
  co_await destroysItsObject(host, true);
  host->note("never");
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnObject) {
  host_.logFrames = false;
  host_.startRoutine(destroysItsObject(&host_, true));
  runFrames(3);
  // "host destroyed" comes before the release because the routine itself is on the call stack of
  // the destruction and cannot be released until it waits.
  EXPECT_THAT(drain(), ElementsAre("host destroyed 1", "still running 1", "destroyer released 1"));
  EXPECT_EQ(room_.childCount(), 0u);
}

TEST_F(RoutineTest, ARoutineMayDestroyItsOwnObjectAtTheEndOfTheFrame) {
  host_.logFrames = false;
  host_.startRoutine(destroysItsObject(&host_, false));
  runFrames(3);
  // The routine is suspended when the deferred destruction comes, so it is released first and
  // onDestroy follows, the reverse of the immediate case.
  EXPECT_THAT(drain(), ElementsAre("still running 1", "at end of frame 1", "destroyer released 1",
                                   "host destroyed 1"));
}

TEST_F(RoutineTest, AChildRoutineMayDestroyTheObjectOfBoth) {
  host_.logFrames = false;
  host_.startRoutine(destroysFromAChild(&host_));
  runFrames(3);
  // The suspended outer routine is released at once, before onDestroy, while the running child
  // carries on to its next wait. The child's coroutine frame must therefore survive the release of
  // the parent that awaits it.
  EXPECT_THAT(drain(), ElementsAre("outer released 1", "host destroyed 1", "still running 1",
                                   "destroyer released 1"));
}

// A change made between frames 1 and 2, and the ticks of a routine that must still follow it.
struct OwnerChangeCase {
  const char* name;
  std::function<void(Scene&, GameObject& room, GameObject& object, Host&)> change;
  std::vector<std::string> ticksAfter;  // frames 2 and 3
};

void PrintTo(const OwnerChangeCase& test, std::ostream* out) {
  *out << test.name;
}

class RoutineOwnerChange : public RoutineTest,
                           public ::testing::WithParamInterface<OwnerChangeCase> {};

TEST_P(RoutineOwnerChange, RoutinesStopWithTheObjectNotWithTheComponent) {
  host_.logFrames = false;
  const RoutineHandle ticker = host_.startRoutine(tickForever(&host_, "tick"));
  runFrames(1);
  drain();
  GetParam().change(scene_, room_, object_, host_);
  runFrames(2);
  std::vector<std::string> ticks;
  for (const auto& line : drain()) {
    // rfind with position 0 tests for a prefix. "tick released 1" has the same prefix, so it is
    // filtered out separately, and "host destroyed" fails the prefix test.
    if (line.rfind("tick ", 0) == 0 && line.find("released") == std::string::npos) {
      ticks.push_back(line);
    }
  }
  EXPECT_EQ(ticks, GetParam().ticksAfter);
  // Two ticks mean that the routine survived both frames. With one tick, as for destruction at the
  // end of frame 2, it must have stopped.
  EXPECT_EQ(ticker.running(), GetParam().ticksAfter.size() == 2);
}

INSTANTIATE_TEST_SUITE_P(
    Owner, RoutineOwnerChange,
    ::testing::Values(OwnerChangeCase{"ComponentDisabled",
                                      [](Scene&, GameObject&, GameObject&, Host& host) {
                                        // A disabled component gets no updates, but its routines
                                        // go on, unlike those of an inactive object.
                                        host.setEnabled(false);
                                      },
                                      {"tick 2", "tick 3"}},
                      OwnerChangeCase{"ObjectDeactivatedAndBack",
                                      [](Scene&, GameObject&, GameObject& object, Host&) {
                                        object.setActive(false);
                                        // Switching the object back on does not revive the routine
                                        // that the line before has stopped.
                                        object.setActive(true);
                                      },
                                      {}},
                      OwnerChangeCase{"ParentDeactivated",
                                      [](Scene&, GameObject& room, GameObject&, Host&) {
                                        room.setActive(false);
                                      },
                                      {}},
                      OwnerChangeCase{"MovedUnderAnInactiveObject",
                                      [](Scene& scene, GameObject&, GameObject& object, Host&) {
                                        GameObject& attic = scene.createObject("attic");
                                        attic.setActive(false);
                                        // Nothing calls setActive on the object itself; moving it
                                        // under an inactive parent is enough to stop its routines.
                                        object.setParent(&attic);
                                      },
                                      {}},
                      OwnerChangeCase{"DestroyedAtOnce",
                                      [](Scene& scene, GameObject&, GameObject& object, Host&) {
                                        scene.destroyImmediate(object);
                                      },
                                      {}},
                      OwnerChangeCase{"ComponentDestroyed",
                                      [](Scene& scene, GameObject&, GameObject&, Host& host) {
                                        // Unlike disabling, destroying the component ends its
                                        // routines although the object lives on.
                                        scene.destroyImmediate(host);
                                      },
                                      {}},
                      OwnerChangeCase{"DestroyedAtTheEndOfTheFrame",
                                      [](Scene& scene, GameObject&, GameObject& object, Host&) {
                                        // Asked for between frames, the destruction comes at the
                                        // end of frame 2, after that frame's tick.
                                        scene.destroy(object);
                                      },
                                      {"tick 2"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RoutineTest, RoutinesThatCannotRunAreRefused) {
  Routine moved = steps(&host_, "moved", 0);
  host_.startRoutine(std::move(moved));
  EXPECT_THAT(drain(), ElementsAre("moved begins 0", "moved ends 0"));
  // A routine can be started once: the first start has taken the coroutine out of `moved`, and
  // starting the empty remainder gives a handle that is not running.
  EXPECT_FALSE(host_.startRoutine(std::move(moved)).running());
  EXPECT_FALSE(host_.startRoutine(Routine()).running());

  object_.setActive(false);
  // The journal stays empty although `steps` was called, so calling a coroutine function does not
  // run its body; startRoutine does, and on an inactive object it refuses with a warning.
  const RoutineHandle handle = host_.startRoutine(steps(&host_, "never", 0));
  EXPECT_FALSE(handle.running());
  EXPECT_THAT(journal_, IsEmpty());
  EXPECT_THAT(logTexts(LogLevel::Warning), Contains(HasSubstr("not started")));
}

// --- Failures ---------------------------------------------------------------------------------

Routine throwsAtOnce() {
  throw std::runtime_error("bad model file");
  // Not reached, but the keyword is what makes this function a coroutine. Without it the exception
  // would leave the call itself, before startRoutine sees a routine.
  co_return;
}

Routine throwsLater(Host* host) {
  co_await nextFrame();
  host->note("about to fail");
  throw std::runtime_error("lost connection");
}

Routine throwsSomethingOdd() {
  co_await nextFrame();
  // Not derived from std::exception, so there is no message to read, and the log is expected to
  // say "unknown exception".
  throw 42;
}

Routine awaitsAThrower(Host* host) {
  // The failure of the child is logged and not passed on: to the parent it looks as if the child
  // had ended normally.
  co_await throwsLater(host);
  host->note("parent goes on");
}

TEST_F(RoutineTest, ExceptionsAreLoggedNotThrown) {
  host_.logFrames = false;
  RoutineHandle first;
  // This routine fails during startRoutine itself, before its first wait, so the call must catch
  // the exception as runFrame does for later ones.
  EXPECT_NO_THROW(first = host_.startRoutine(throwsAtOnce()));
  EXPECT_FALSE(first.running());
  host_.startRoutine(awaitsAThrower(&host_));
  host_.startRoutine(throwsSomethingOdd());
  EXPECT_NO_THROW(runFrames(2));
  EXPECT_THAT(drain(), ElementsAre("about to fail 1", "parent goes on 1"));
  EXPECT_THAT(logTexts(LogLevel::Error),
              ElementsAre(HasSubstr("bad model file"), HasSubstr("lost connection"),
                          HasSubstr("unknown exception")));
}

}  // namespace
}  // namespace habitaro
