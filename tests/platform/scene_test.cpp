/*
 * Checks the scene, its tree of objects and the lifecycle of components by building small trees,
 * running frames and comparing what was recorded. `Probe` writes each callback it gets into a
 * journal and can act from inside it through a hook, which is how destruction and additions in the
 * middle of a callback are tested. `Wired` and `Linked` carry handles that must be remapped when a
 * tree is copied. The journal is declared before the scene wherever probes are used, since
 * destroying the scene can still call into them.
 */
#include "platform/scene.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/glm_expect.h"

namespace habitaro {
namespace {

using testing::expectNear;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Journal = std::vector<std::string>;

// Writes "label.event" into a journal the test owns for every lifecycle call. `hook` runs after
// each entry, so a case can act from inside any callback; it may be given to the constructor to
// reach the callbacks that run during addComponent.
class Probe : public Component {
 public:
  using Hook = std::function<void(Probe&, std::string_view)>;

  // The parameters share their names with the members; inside the parentheses the parameter is
  // meant. The hook is in place before the scene calls awake, so it sees that first event too.
  Probe(Journal& journal, std::string label, Hook hook = nullptr)
      : hook(std::move(hook)), label(std::move(label)), journal_(&journal) {}

  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void update() override { note("update"); }
  void lateUpdate() override { note("late"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }

  Hook hook;
  std::string label;

 private:
  // The entry is written before the hook runs, so anything the hook sets off appears after the
  // event that caused it. The hook comes last because it may destroy this very component, and
  // nothing of the probe is read after it returns.
  void note(std::string_view event) {
    journal_->push_back(label + "." + std::string(event));
    if (hook) hook(*this, event);
  }
  // A pointer, so that a copy made by instantiate reports into the same journal as its template.
  Journal* journal_;
};

// Returns the entries and leaves the journal empty, so the next check sees new events alone.
Journal drain(Journal& journal) {
  return std::exchange(journal, {});
}

// "name(child,child(grandchild))": the shape of a tree, for comparing copies.
std::string shapeOf(const GameObject& object) {
  // Goes down the tree recursively and omits the parentheses for an object without children. A
  // chair with a seat and a leg gives "chair(seat,leg)".
  std::string shape = object.name();
  if (object.childCount() == 0) return shape;
  shape += "(";
  for (std::size_t i = 0; i < object.childCount(); ++i) {
    if (i > 0) shape += ",";
    shape += shapeOf(object.child(i));
  }
  return shape + ")";
}

// Lists direct children alone, in sibling order.
std::vector<std::string> childNames(const GameObject& object) {
  std::vector<std::string> names;
  for (std::size_t i = 0; i < object.childCount(); ++i)
    names.push_back(object.child(i).name());
  return names;
}

// --- Hierarchy --------------------------------------------------------------------------------

TEST(SceneHierarchy, ActiveInHierarchyNeedsEveryAncestorActive) {
  Scene scene;
  GameObject& root = scene.createObject("root");
  GameObject& middle = scene.createObject("middle", &root);
  GameObject& leaf = scene.createObject("leaf", &middle);
  GameObject& elsewhere = scene.createObject("elsewhere");
  EXPECT_TRUE(leaf.activeInHierarchy());

  // Switching off one level changes what activeInHierarchy says for everything below it, but not
  // the object's own flag, so the leaf still reports activeSelf.
  middle.setActive(false);
  EXPECT_FALSE(middle.activeInHierarchy());
  EXPECT_FALSE(leaf.activeInHierarchy());
  EXPECT_TRUE(leaf.activeSelf());
  EXPECT_TRUE(root.activeInHierarchy());

  // A child switched off on its own stays off when its ancestors come back.
  leaf.setActive(false);
  middle.setActive(true);
  EXPECT_FALSE(leaf.activeInHierarchy());
  leaf.setActive(true);
  EXPECT_TRUE(leaf.activeInHierarchy());

  // Created under an inactive parent, or moved there, an object is inactive in the hierarchy.
  root.setActive(false);
  // Four levels down from the inactive root: "late" is under "leaf", "middle" and "root", all but
  // the last of which are switched on themselves.
  GameObject& late = scene.createObject("late", &leaf);
  EXPECT_FALSE(late.activeInHierarchy());
  EXPECT_TRUE(late.activeSelf());
  late.setParent(&elsewhere);
  EXPECT_TRUE(late.activeInHierarchy());
  // The object that moves is the parent of "late", so its new inactive ancestors must count for
  // the whole subtree and not just for the object that was moved.
  elsewhere.setParent(&middle);
  EXPECT_FALSE(late.activeInHierarchy());
}

TEST(SceneHierarchy, ChildrenKeepTheirOrder) {
  Scene scene;
  GameObject& shelf = scene.createObject("shelf");
  GameObject& a = scene.createObject("a", &shelf);
  scene.createObject("b", &shelf);
  GameObject& c = scene.createObject("c", &shelf);
  EXPECT_THAT(childNames(shelf), ElementsAre("a", "b", "c"));

  // Moving to index 0 shifts the others back by one and keeps their relative order: "a", "b", "c"
  // becomes "c", "a", "b".
  c.setSiblingIndex(0);
  EXPECT_THAT(childNames(shelf), ElementsAre("c", "a", "b"));
  EXPECT_EQ(c.siblingIndex(), 0u);
  EXPECT_EQ(a.siblingIndex(), 1u);
  a.setSiblingIndex(99);  // past the end: last
  EXPECT_THAT(childNames(shelf), ElementsAre("c", "b", "a"));

  // Re-parenting appends; leaving takes the object out of the old list.
  GameObject& other = scene.createObject("other");
  GameObject& d = scene.createObject("d", &other);
  d.setParent(&shelf);
  EXPECT_THAT(childNames(shelf), ElementsAre("c", "b", "a", "d"));
  EXPECT_EQ(other.childCount(), 0u);
  // A null parent makes the object a root, appended after "shelf" and "other", hence index 2. The
  // count is asserted first because the next line reads that index.
  c.setParent(nullptr);
  EXPECT_THAT(childNames(shelf), ElementsAre("b", "a", "d"));
  ASSERT_EQ(scene.rootCount(), 3u);
  EXPECT_EQ(&scene.root(2), &c);
}

TEST(SceneHierarchy, RefusesToMakeAnObjectItsOwnDescendant) {
  Scene scene;
  auto sink = std::make_shared<MemoryLogSink>();
  scene.log().addSink(sink);
  GameObject& root = scene.createObject("root");
  GameObject& child = scene.createObject("child", &root);
  GameObject& grandchild = scene.createObject("grandchild", &child);

  // Either move would close a loop and cut the tree off from the roots. Both are refused with an
  // error in the log, and the tree stays as it was.
  root.setParent(&grandchild);
  root.setParent(&root);
  EXPECT_EQ(root.parent(), nullptr);
  EXPECT_EQ(grandchild.parent(), &child);
  EXPECT_EQ(scene.rootCount(), 1u);
  ASSERT_EQ(sink->entries().size(), 2u);
  EXPECT_EQ(sink->entries()[0].level, LogLevel::Error);
}

// --- Tags and layers --------------------------------------------------------------------------

struct Marker : Component {
  // Tells the markers apart, so a search can be checked for which one it found.
  int id = 0;
};

TEST(SceneLookup, FindWithTagSearchesDepthFirstInChildOrderIncludingInactive) {
  Scene scene;
  GameObject& first = scene.createObject("first");
  GameObject& deep = scene.createObject("deep", &first);
  GameObject& second = scene.createObject("second");
  deep.setTag("Seat");
  second.setTag("Seat");
  deep.addComponent<Marker>().id = 1;
  second.addComponent<Marker>().id = 2;
  // The first hit lies inside an inactive root. A search that skipped inactive objects, or that
  // went through all roots before their children, would return "second" instead.
  first.setActive(false);

  EXPECT_EQ(scene.findWithTag("Seat"), &deep);
  ASSERT_NE(scene.findComponentWithTag<Marker>("Seat"), nullptr);
  EXPECT_EQ(scene.findComponentWithTag<Marker>("Seat")->id, 1);
  EXPECT_EQ(scene.findWithTag("Table"), nullptr);
  // Both objects with the tag lack a Probe, so the tag alone is not enough for a result.
  EXPECT_EQ(scene.findComponentWithTag<Probe>("Seat"), nullptr);
  EXPECT_EQ(scene.findByName("second"), &second);

  scene.destroyImmediate(first);
  // The subtree of "first" is gone from the search at once, and the next object with the tag is
  // found without a frame in between.
  EXPECT_EQ(scene.findWithTag("Seat"), &second);
}

TEST(SceneLookup, LayersHaveNamesAndMasks) {
  Scene scene;
  LayerNames& layers = scene.layers();
  EXPECT_EQ(layers.layerOf("Default"), 0);
  EXPECT_EQ(layers.layerOf("UI"), 5);
  layers.setName(9, "Placed");
  EXPECT_EQ(layers.layerOf("Placed"), 9);
  EXPECT_EQ(layers.name(9), "Placed");
  // A mask has the single bit of its layer set, so masks can be joined with a bitwise or, as the
  // next check does.
  EXPECT_EQ(layers.maskOf("Placed"), 1u << 9);
  EXPECT_EQ(layers.maskOf("UI") | layers.maskOf("Placed"), (1u << 5) | (1u << 9));
  // Unknown and unnamed layers match nothing; the empty name is not a layer.
  EXPECT_EQ(layers.layerOf("Floor"), -1);
  // Since -1 cannot be used as a shift, an unknown name has to give an empty mask.
  EXPECT_EQ(layers.maskOf("Floor"), 0u);
  EXPECT_EQ(layers.layerOf(""), -1);

  GameObject& object = scene.createObject("object");
  EXPECT_EQ(object.layer(), 0);
  object.setLayer(31);
  EXPECT_EQ(object.layer(), 31);
  // Layers outside 0 to 31 end up at the nearer limit: 32 gives 31 and -4 gives 0. Larger values
  // would not fit a 32-bit mask.
  object.setLayer(32);
  EXPECT_EQ(object.layer(), 31);
  object.setLayer(-4);
  EXPECT_EQ(object.layer(), 0);
}

// --- Lifecycle --------------------------------------------------------------------------------

class SceneLifecycle : public ::testing::Test {
 protected:
  Journal journal_;  // outlives the scene, whose teardown still reports
  Scene scene_;
};

TEST_F(SceneLifecycle, ActiveObjectWakesAtCreationAndStartsBeforeItsFirstUpdate) {
  GameObject& chair = scene_.createObject("chair");
  // Awake and enable arrive inside addComponent, before it returns. Start waits for the next
  // frame, so code that sets up the component after this call still comes before start.
  chair.addComponent<Probe>(journal_, "a");
  EXPECT_THAT(drain(journal_), ElementsAre("a.awake", "a.enable"));
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), ElementsAre("a.start", "a.update", "a.late"));
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), ElementsAre("a.update", "a.late"));
  scene_.destroyImmediate(chair);
  EXPECT_THAT(drain(journal_), ElementsAre("a.disable", "a.destroy"));
  scene_.runFrame();
  EXPECT_THAT(journal_, IsEmpty());
}

TEST_F(SceneLifecycle, InactiveObjectWakesAtFirstActivationOnly) {
  GameObject& room = scene_.createObject("room");
  room.setActive(false);
  GameObject& lamp = scene_.createObject("lamp", &room);
  // The object's own flag is on, but its parent is off, so the component is held back entirely and
  // the frame below passes it by.
  lamp.addComponent<Probe>(journal_, "a");
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), IsEmpty());

  // Activating an ancestor delivers the delayed awake to the component inside the call, followed
  // by enable; start again waits for the frame.
  room.setActive(true);
  EXPECT_THAT(drain(journal_), ElementsAre("a.awake", "a.enable"));
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), ElementsAre("a.start", "a.update", "a.late"));

  room.setActive(false);
  EXPECT_THAT(drain(journal_), ElementsAre("a.disable"));
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), IsEmpty());

  room.setActive(true);  // no second awake, no second start
  EXPECT_THAT(drain(journal_), ElementsAre("a.enable"));
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), ElementsAre("a.update", "a.late"));

  // A component that never saw its object active gets no callback at all, not even onDestroy.
  GameObject& attic = scene_.createObject("attic");
  attic.setActive(false);
  attic.addComponent<Probe>(journal_, "never");
  scene_.destroyImmediate(attic);
  EXPECT_THAT(journal_, IsEmpty());
}

TEST_F(SceneLifecycle, DisablingTheComponentPausesItWithoutRestartingIt) {
  GameObject& object = scene_.createObject("object");
  Probe& running = object.addComponent<Probe>(journal_, "a");
  scene_.runFrame();
  drain(journal_);

  running.setEnabled(false);
  EXPECT_THAT(drain(journal_), ElementsAre("a.disable"));
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), IsEmpty());
  running.setEnabled(true);
  EXPECT_THAT(drain(journal_), ElementsAre("a.enable"));
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), ElementsAre("a.update", "a.late"));

  // Disabled before its first frame: start waits for the component to be enabled.
  Probe& fresh = object.addComponent<Probe>(journal_, "b");
  // Enable has already been delivered when the component is switched off, so it is matched by a
  // disable. The frame that follows then runs neither start nor update for "b".
  fresh.setEnabled(false);
  EXPECT_THAT(drain(journal_), ElementsAre("b.awake", "b.enable", "b.disable"));
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), ElementsAre("a.update", "a.late"));
  fresh.setEnabled(true);
  scene_.runFrame();
  // The start phase is completed before any update, so "b.start" precedes "a.update" although "a"
  // comes first in creation order.
  EXPECT_THAT(drain(journal_),
              ElementsAre("b.enable", "b.start", "a.update", "b.update", "a.late", "b.late"));

  // Disabling while the object is inactive delivers nothing; activation then skips onEnable.
  object.setActive(false);
  fresh.setEnabled(false);
  object.setActive(true);
  EXPECT_THAT(drain(journal_), ElementsAre("a.disable", "b.disable", "a.enable"));
}

TEST_F(SceneLifecycle, EveryPhaseRunsInCreationOrder) {
  GameObject& first = scene_.createObject("first");
  GameObject& second = scene_.createObject("second");
  GameObject& hidden = scene_.createObject("hidden");
  hidden.setActive(false);
  // Created first but woken last: the start phase still takes it first.
  hidden.addComponent<Probe>(journal_, "h");
  second.addComponent<Probe>(journal_, "b");
  first.addComponent<Probe>(journal_, "a");
  hidden.setActive(true);
  // Moving objects around does not change the order either.
  second.setParent(&first);
  first.setSiblingIndex(2);
  drain(journal_);

  scene_.runFrame();
  EXPECT_THAT(drain(journal_), ElementsAre("h.start", "b.start", "a.start", "h.update", "b.update",
                                           "a.update", "h.late", "b.late", "a.late"));
}

TEST_F(SceneLifecycle, ComponentAddedDuringUpdateStartsInTheNextFrame) {
  GameObject& host = scene_.createObject("host");
  GameObject& other = scene_.createObject("other");
  // Without this flag the hook would add another component in each frame.
  bool added = false;
  host.addComponent<Probe>(journal_, "a", [&](Probe&, std::string_view event) {
    if (event == "update" && !added) {
      added = true;
      other.addComponent<Probe>(journal_, "n");
    }
  });
  drain(journal_);
  scene_.runFrame();
  // Awake and enable of the new component nest inside the update of "a", but it gets neither
  // start, update nor late update in that frame. In the next one its start precedes all updates,
  // so no update comes before it.
  EXPECT_THAT(drain(journal_), ElementsAre("a.start", "a.update", "n.awake", "n.enable", "a.late"));
  scene_.runFrame();
  EXPECT_THAT(drain(journal_), ElementsAre("n.start", "a.update", "n.update", "a.late", "n.late"));
}

// Reads a handle wired after addComponent; in building mode awake must already see it.
struct Wired : Component {
  // Typed as the base class, so it can point at a component of any kind.
  Ref<Component> target;
  bool targetSetAtAwake = false;
  bool parentActiveAtAwake = false;
  // Records what was visible during awake, because checking after endBuild could not tell a handle
  // wired in time from one wired later.
  void awake() override {
    targetSetAtAwake = static_cast<bool>(target);
    parentActiveAtAwake = gameObject().parent() && gameObject().parent()->activeInHierarchy();
  }
  // Gives instantiate the chance to turn a handle into the template's tree into one into the copy.
  // Without it the copy's `target` would still point at the template's probe.
  void remapRefs(const EntityRemap& remap) override { target.remap(remap); }
};

TEST_F(SceneLifecycle, BuildingDefersAwakeUntilTheTreeIsWired) {
  // From here until endBuild no component wakes, so handles can be set after addComponent and
  // flags changed without a callback.
  scene_.beginBuild();
  GameObject& root = scene_.createObject("root");
  Probe& rootProbe = root.addComponent<Probe>(journal_, "r");
  // Switched off while awake is still pending, so it must wake later without ever having been
  // enabled and without a disable.
  root.addComponent<Probe>(journal_, "d").setEnabled(false);
  GameObject& child = scene_.createObject("child", &root);
  Wired& wired = child.addComponent<Wired>();
  wired.target = rootProbe;  // wired after the component exists
  GameObject& hidden = scene_.createObject("hidden", &root);
  hidden.addComponent<Probe>(journal_, "h");
  hidden.setActive(false);
  // Copying while building defers the awakes of the copy as well, and the copy takes over the
  // handles as wired so far.
  GameObject& copy = scene_.instantiate(root, nullptr);
  copy.setName("copy");
  EXPECT_TRUE(scene_.building());
  EXPECT_THAT(journal_, IsEmpty());
  EXPECT_FALSE(wired.targetSetAtAwake);

  scene_.endBuild();
  EXPECT_FALSE(scene_.building());
  // Template and copy, each in hierarchy order; the disabled one wakes but is not enabled, the
  // inactive one does neither.
  EXPECT_THAT(drain(journal_),
              ElementsAre("r.awake", "r.enable", "d.awake", "r.awake", "r.enable", "d.awake"));
  EXPECT_TRUE(wired.targetSetAtAwake);
  // The child wakes when its parent already counts as active in the hierarchy.
  EXPECT_TRUE(wired.parentActiveAtAwake);
  Wired* copiedWired = copy.child(0).getComponent<Wired>();
  ASSERT_NE(copiedWired, nullptr);
  EXPECT_TRUE(copiedWired->targetSetAtAwake);
  // The copied handle points at the first Probe of the copied root and not at the template's, so
  // remapping also works between components of different objects in the tree.
  EXPECT_EQ(copiedWired->target.get(), copy.getComponent<Probe>());

  scene_.runFrame();
  // Template and copy share the label "r", so each event appears twice. The disabled "d" takes no
  // part, and "hidden" has still not woken.
  EXPECT_THAT(drain(journal_),
              ElementsAre("r.start", "r.start", "r.update", "r.update", "r.late", "r.late"));
  // This component was added during the build but its object was inactive at the end of it, so it
  // wakes by the ordinary rule at its first activation.
  hidden.setActive(true);
  EXPECT_THAT(drain(journal_), ElementsAre("h.awake", "h.enable"));
}

// --- Handles and destruction ------------------------------------------------------------------

TEST(SceneHandles, DestroyImmediateNullsEveryHandleIntoTheSubtreeAtOnce) {
  Scene scene;
  GameObject& room = scene.createObject("room");
  GameObject& sofa = scene.createObject("sofa", &room);
  GameObject& cushion = scene.createObject("cushion", &sofa);
  Marker& marker = cushion.addComponent<Marker>();
  Ref<GameObject> sofaRef(sofa);
  Ref<GameObject> cushionRef(cushion);
  Ref<Marker> markerRef(marker);
  // A handle converted to the base class follows the same component and must turn null along with
  // the handle it was made from.
  Ref<Component> asComponent(markerRef);
  Ref<GameObject> roomRef(room);
  EXPECT_EQ(scene.objectCount(), 3u);

  // The whole subtree goes in this call: handles to the object, to its child and to a component on
  // that child read as null before any frame runs, and the count drops from 3 to 1. The room
  // outside the subtree keeps its handle.
  scene.destroyImmediate(sofa);
  EXPECT_EQ(sofaRef.get(), nullptr);
  EXPECT_EQ(cushionRef.get(), nullptr);
  EXPECT_EQ(markerRef.get(), nullptr);
  EXPECT_FALSE(asComponent);
  EXPECT_EQ(roomRef.get(), &room);
  EXPECT_EQ(room.childCount(), 0u);
  EXPECT_EQ(scene.objectCount(), 1u);
  EXPECT_EQ(scene.findByName("cushion"), nullptr);

  // After the frame the memory is gone; the handles must still read as null, not dangle.
  scene.runFrame();
  EXPECT_EQ(cushionRef.get(), nullptr);
  EXPECT_EQ(markerRef.get(), nullptr);
  scene.destroyImmediate(room);
  EXPECT_EQ(scene.rootCount(), 0u);
  EXPECT_EQ(scene.objectCount(), 0u);
}

TEST(SceneHandles, DestroyWaitsForTheEndOfTheFrameAndStaysAChildUntilThen) {
  Journal journal;  // outlives the scene, whose teardown still reports
  Scene scene;
  GameObject& room = scene.createObject("room");
  GameObject& vase = scene.createObject("vase", &room);
  Ref<GameObject> vaseRef(vase);
  std::vector<bool> aliveInLate;
  vase.addComponent<Probe>(journal, "v", [&](Probe& probe, std::string_view event) {
    // Asks for deferred destruction in the middle of the frame. The late update and the renderer
    // of that frame must still find the vase alive and in its parent's list of children.
    if (event == "update") scene.destroy(probe.gameObject());
    if (event == "late") aliveInLate.push_back(vaseRef && room.childCount() == 1);
  });
  bool aliveAtRender = false;
  scene.setRenderer([&](Scene&) { aliveAtRender = vaseRef && room.childCount() == 1; });
  drain(journal);

  scene.runFrame();
  // Disable and destroy follow the late update within the same frame, after the renderer has run.
  EXPECT_THAT(drain(journal),
              ElementsAre("v.start", "v.update", "v.late", "v.disable", "v.destroy"));
  EXPECT_THAT(aliveInLate, ElementsAre(true));
  EXPECT_TRUE(aliveAtRender);
  EXPECT_EQ(vaseRef.get(), nullptr);
  EXPECT_EQ(room.childCount(), 0u);

  // Asked for between frames, it lives through the whole next frame. Asking twice, or destroying
  // it at once meanwhile, still ends it exactly once.
  GameObject& lamp = scene.createObject("lamp", &room);
  lamp.addComponent<Probe>(journal, "l");
  scene.runFrame();
  drain(journal);
  scene.destroy(lamp);
  scene.destroy(lamp);
  EXPECT_EQ(room.childCount(), 1u);
  scene.runFrame();
  EXPECT_THAT(drain(journal), ElementsAre("l.update", "l.late", "l.disable", "l.destroy"));
  GameObject& shade = scene.createObject("shade", &room);
  shade.addComponent<Probe>(journal, "s");
  scene.destroy(shade);
  // Overtakes the pending request of the line before. The end of the next frame then meets a
  // request whose object is already gone and must not end it again. Start is absent because the
  // probe never reached a frame.
  scene.destroyImmediate(shade);
  scene.runFrame();
  EXPECT_THAT(drain(journal), ElementsAre("s.awake", "s.enable", "s.disable", "s.destroy"));
  EXPECT_EQ(scene.objectCount(), 1u);
}

// Destruction started from inside a callback. Each case names who acts, in which callback, on
// what, and how the frames are driven; the checks are the same for all: every component ends at
// most once, nothing runs after its onDestroy, the count of objects is right and (under the
// sanitizer build) nothing touches freed memory.
struct CallbackDestroyCase {
  const char* name;
  const char* actor;   // "p" on parent P, "c" on its child C, "s" on the separate object S
  const char* event;   // the callback that acts, the first time it runs
  const char* target;  // "P", "C" or "S"; "c" destroys the component of C only
  bool deferred;       // destroy() in place of destroyImmediate()
  const char* finale;  // after two frames: "deactivate" P, "destroy" P, or nothing
  std::vector<const char*> destroyed;  // labels that must have ended
};

// Prints the case name in failure messages; it must stay in the namespace of the struct to be
// found.
void PrintTo(const CallbackDestroyCase& test, std::ostream* out) {
  *out << test.name;
}

class SceneCallbackDestruction : public ::testing::TestWithParam<CallbackDestroyCase> {};

TEST_P(SceneCallbackDestruction, EndsEachComponentOnceAndNeverTouchesItAgain) {
  const CallbackDestroyCase& test = GetParam();
  Journal journal;  // outlives the scene, whose teardown still reports
  Scene scene;
  GameObject& parent = scene.createObject("P");
  GameObject& child = scene.createObject("C", &parent);
  GameObject& separate = scene.createObject("S");
  const Ref<GameObject> parentRef(parent);
  // Any name other than "P" or "C" gives the separate object, so a misspelt name in a case would
  // not be noticed here.
  auto objectFor = [&](std::string_view name) -> GameObject& {
    return name == "P" ? parent : name == "C" ? child : separate;
  };
  // Filled in before the probes are added where possible, because a hook for awake or enable runs
  // inside addComponent and needs its target by then. `childProbe` stays null until the child's
  // addComponent has returned.
  Ref<GameObject> targetRef;
  Ref<Component> childProbe;
  bool acted = false;
  // The inner lambda outlives this call. It refers to locals of the test by reference, which live
  // long enough, but must not use `label`, a parameter that is gone once the hook has been
  // returned.
  auto hookFor = [&](std::string_view label) -> Probe::Hook {
    if (label != test.actor) return nullptr;
    return [&](Probe&, std::string_view event) {
      if (acted || event != test.event) return;
      // Set before anything is destroyed, because the destruction can deliver events to the same
      // probe again, and the hook would otherwise act a second time from within itself.
      acted = true;
      if (std::string_view(test.target) == "c") {
        if (childProbe) scene.destroyImmediate(*childProbe);
        return;
      }
      // Looked up anew through the handle, since the target may have been destroyed since the test
      // was set up.
      GameObject* target = targetRef.get();
      if (!target) return;
      if (test.deferred) {
        scene.destroy(*target);
      } else {
        scene.destroyImmediate(*target);
      }
    };
  };
  targetRef = std::string_view(test.target) == "c" ? Ref<GameObject>(child)
                                                   : Ref<GameObject>(objectFor(test.target));
  // The order in which the probes are added is the order of updates: "p", "c", "s". That makes S a
  // later object for a hook on "p", and P an earlier one for a hook on "s".
  parent.addComponent<Probe>(journal, "p", hookFor("p"));
  childProbe = child.addComponent<Probe>(journal, "c", hookFor("c"));
  separate.addComponent<Probe>(journal, "s", hookFor("s"));

  scene.runFrame();
  scene.runFrame();
  // Some callbacks, such as disable and destroy, do not come up by themselves in plain frames, so
  // the finale provokes them. The handle is checked because P may already be gone.
  if (std::string_view(test.finale) == "deactivate" && parentRef) parentRef->setActive(false);
  if (std::string_view(test.finale) == "destroy" && parentRef) scene.destroyImmediate(*parentRef);
  // Further frames after the finale give anything wrongly left in the frame loop the chance to
  // run, and released memory the chance to be touched.
  scene.runFrame();
  scene.runFrame();
  EXPECT_TRUE(acted) << "the acting callback never ran";

  for (const char* label : {"p", "c", "s"}) {
    const std::string end = std::string(label) + ".destroy";
    const auto ended = std::find(journal.begin(), journal.end(), end);
    // At most one here, since this loop covers all labels, including components that may rightly
    // survive. The labels that must have ended are checked below for exactly one.
    EXPECT_LE(std::count(journal.begin(), journal.end(), end), 1) << label;
    if (ended == journal.end()) continue;
    // Looks at each entry after the end of the component; one that starts with the same label
    // would be a callback delivered after onDestroy.
    for (auto later = ended + 1; later != journal.end(); ++later) {
      EXPECT_NE(later->rfind(std::string(label) + ".", 0), 0u) << *later << " after " << end;
    }
  }
  for (const char* label : test.destroyed) {
    EXPECT_EQ(std::count(journal.begin(), journal.end(), std::string(label) + ".destroy"), 1)
        << label;
  }
  std::size_t live = 0;
  // A std::function and not `auto`, because the lambda has to call itself.
  std::function<void(const GameObject&)> countTree = [&](const GameObject& object) {
    ++live;
    for (std::size_t i = 0; i < object.childCount(); ++i)
      countTree(object.child(i));
  };
  for (std::size_t i = 0; i < scene.rootCount(); ++i)
    countTree(scene.root(i));
  // Compares the scene's own count with the objects that can be reached from its roots. A
  // destroyed object still counted, or one taken out of the tree but not out of the count, makes
  // them differ.
  EXPECT_EQ(scene.objectCount(), live);
}

// The last field depends on the finale. When "c" destroys C in its disable and the finale
// deactivates P, just "c" ends and P lives on. When the finale destroys P, the disable of "c"
// comes in the middle of that destruction, the hook destroys C again from inside it, and both "p"
// and "c" must still end once. The deferred cases check the same rules for requests that are
// carried out at the end of a frame.
INSTANTIATE_TEST_SUITE_P(
    FromCallbacks, SceneCallbackDestruction,
    ::testing::Values(
        CallbackDestroyCase{"OwnObjectInUpdate", "c", "update", "C", false, "", {"c"}},
        CallbackDestroyCase{"LaterObjectInUpdate", "p", "update", "S", false, "", {"s"}},
        CallbackDestroyCase{"EarlierObjectInUpdate", "s", "update", "P", false, "", {"p", "c"}},
        CallbackDestroyCase{"OwnParentInUpdate", "c", "update", "P", false, "", {"p", "c"}},
        CallbackDestroyCase{"OwnComponentInUpdate", "c", "update", "c", false, "", {"c"}},
        CallbackDestroyCase{"OwnObjectInStart", "c", "start", "C", false, "", {"c"}},
        CallbackDestroyCase{"OwnObjectInLateUpdate", "c", "late", "C", false, "", {"c"}},
        CallbackDestroyCase{"OwnParentInAwake", "c", "awake", "P", false, "", {"p", "c"}},
        CallbackDestroyCase{"OwnObjectInOnEnable", "c", "enable", "C", false, "", {"c"}},
        CallbackDestroyCase{
            "OwnObjectInOnDisable", "c", "disable", "C", false, "deactivate", {"c"}},
        CallbackDestroyCase{"OwnObjectInOnDisableDuringDestruction",
                            "c",
                            "disable",
                            "C",
                            false,
                            "destroy",
                            {"p", "c"}},
        CallbackDestroyCase{
            "OwnParentInOnDisable", "c", "disable", "P", false, "deactivate", {"p", "c"}},
        CallbackDestroyCase{
            "OwnParentInOnDestroy", "c", "destroy", "P", false, "destroy", {"p", "c"}},
        CallbackDestroyCase{
            "OwnObjectInOnDestroy", "c", "destroy", "C", false, "destroy", {"p", "c"}},
        CallbackDestroyCase{
            "OwnComponentInOnDestroy", "c", "destroy", "c", false, "destroy", {"p", "c"}},
        CallbackDestroyCase{
            "ChildFromParentOnDestroy", "p", "destroy", "C", false, "destroy", {"p", "c"}},
        CallbackDestroyCase{
            "SeparateFromOnDestroy", "c", "destroy", "S", false, "destroy", {"p", "c", "s"}},
        CallbackDestroyCase{"DeferredOwnParentInUpdate", "c", "update", "P", true, "", {"p", "c"}},
        CallbackDestroyCase{
            "DeferredOwnObjectInOnDisable", "c", "disable", "C", true, "deactivate", {"c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneHandles, ObjectsAndComponentsAddedToADestroyedObjectNeverRun) {
  // Raw references outlive the object: what is hung on it afterwards must be dead on arrival, or
  // the frame loop would call into it after the object's memory is released.
  Journal journal;  // outlives the scene, whose teardown still reports
  Scene scene;
  GameObject& shelf = scene.createObject("shelf");
  GameObject& keep = scene.createObject("keep");
  scene.destroyImmediate(shelf);
  // No frame has run since the destruction, so the reference can still be used, and the call still
  // returns a component. That component gets no awake, and a handle made from it is null from the
  // start.
  Probe& late = shelf.addComponent<Probe>(journal, "late");
  // Creating a child under a destroyed parent gives an object that is itself dead, and so is what
  // is added to it on the next line.
  GameObject& orphan = scene.createObject("orphan", &shelf);
  Probe& orphanProbe = orphan.addComponent<Probe>(journal, "orphan");
  EXPECT_EQ(Ref<Probe>(late).get(), nullptr);
  EXPECT_EQ(Ref<Probe>(orphanProbe).get(), nullptr);
  EXPECT_EQ(Ref<GameObject>(orphan).get(), nullptr);

  // The same from inside the destruction: onDestroy adds to the object being destroyed.
  GameObject& crate = scene.createObject("crate");
  crate.addComponent<Probe>(journal, "crate", [&](Probe& probe, std::string_view event) {
    if (event != "destroy") return;
    // The added probes have no hook, so nothing here can recurse, and an "added" or "inner" entry
    // in the journal would mean that one of them had been woken.
    probe.gameObject().addComponent<Probe>(journal, "added");
    GameObject& inner = scene.createObject("inner", &probe.gameObject());
    inner.addComponent<Probe>(journal, "inner");
    // Moving a living object under one that is being destroyed must be refused, otherwise "keep"
    // would be dragged along or left with a dead parent.
    keep.setParent(&probe.gameObject());
  });
  scene.destroyImmediate(crate);
  for (int i = 0; i < 3; ++i)
    scene.runFrame();
  EXPECT_THAT(journal,
              ElementsAre("crate.awake", "crate.enable", "crate.disable", "crate.destroy"));
  EXPECT_EQ(keep.parent(), nullptr);
  // What remains is "keep"; neither the dead objects nor those created under them are counted.
  EXPECT_EQ(scene.objectCount(), 1u);
}

// --- Copies -----------------------------------------------------------------------------------

struct Linked : Component {
  // A plain value that the copy takes over as it is, in contrast to the handles below.
  int value = 0;
  Ref<GameObject> inner;
  Ref<Linked> peer;
  Ref<GameObject> outside;
  // Set during awake, so it shows what `inner` pointed at in that moment, before the test could
  // change anything.
  GameObject* innerAtAwake = nullptr;
  void awake() override { innerAtAwake = inner.get(); }
  // Passes on all three handles, including `outside`. Remapping changes those that point into the
  // copied tree and leaves others as they are, so a component need not know which is which.
  void remapRefs(const EntityRemap& remap) override {
    inner.remap(remap);
    peer.remap(remap);
    outside.remap(remap);
  }
};

TEST(SceneInstantiate, CopiesTheTreeAndPointsInnerHandlesAtTheCopy) {
  Scene scene;
  GameObject& outside = scene.createObject("outside");
  GameObject& holder = scene.createObject("holder");
  GameObject& chair = scene.createObject("chair");
  chair.setTag("Furniture");
  chair.setLayer(8);
  chair.transform().setLocalPosition({1, 2, 3});
  GameObject& seat = scene.createObject("seat", &chair);
  GameObject& leg = scene.createObject("leg", &chair);
  leg.setActive(false);
  // The template's awake runs inside this call, before `inner` is wired, so its `innerAtAwake` is
  // null. A pointer found in the copy must therefore come from the copy's own awake.
  Linked& chairLink = chair.addComponent<Linked>();
  chairLink.value = 7;
  chairLink.inner = seat;
  chairLink.outside = outside;
  Linked& seatLink = seat.addComponent<Linked>();
  seatLink.peer = chairLink;
  // The two components now refer to each other's objects in a circle, so remapping cannot be done
  // object by object during copying; it needs both copies to exist.
  seatLink.inner = chair;
  const std::size_t objectsBefore = scene.objectCount();

  GameObject& copy = scene.instantiate(chair, &holder);
  // Three more: the chair, the seat and the inactive leg. Inactive children are copied too and
  // stay inactive.
  EXPECT_EQ(scene.objectCount(), objectsBefore + 3);
  EXPECT_EQ(copy.parent(), &holder);
  EXPECT_EQ(copy.name(), "chair");
  EXPECT_EQ(copy.tag(), "Furniture");
  EXPECT_EQ(copy.layer(), 8);
  EXPECT_EQ(copy.transform().localPosition(), glm::vec3(1, 2, 3));
  EXPECT_EQ(shapeOf(copy), "chair(seat,leg)");
  EXPECT_FALSE(copy.child(1).activeSelf());
  // The shape and the names alone would also match if the copy shared its children with the
  // template, so the addresses are compared as well.
  EXPECT_NE(&copy.child(0), &seat);

  auto* copyLink = copy.getComponent<Linked>();
  auto* copySeatLink = copy.child(0).getComponent<Linked>();
  ASSERT_NE(copyLink, nullptr);
  ASSERT_NE(copySeatLink, nullptr);
  EXPECT_NE(copyLink, &chairLink);
  EXPECT_EQ(copyLink->value, 7);
  EXPECT_EQ(copyLink->inner.get(), &copy.child(0));
  // The object outside the copied tree has no copy, so this handle must keep pointing at the
  // original.
  EXPECT_EQ(copyLink->outside.get(), &outside);
  EXPECT_EQ(copySeatLink->peer.get(), copyLink);
  EXPECT_EQ(copySeatLink->inner.get(), &copy);
  // Awake of the copy already sees its own tree.
  EXPECT_EQ(copyLink->innerAtAwake, &copy.child(0));
  // The template is untouched.
  EXPECT_EQ(chairLink.inner.get(), &seat);
  EXPECT_EQ(seatLink.peer.get(), &chairLink);

  // The copy is independent: destroying the template leaves it whole.
  scene.destroyImmediate(chair);
  EXPECT_EQ(copyLink->inner.get(), &copy.child(0));
  EXPECT_EQ(copySeatLink->peer.get(), copyLink);
  EXPECT_EQ(copyLink->outside.get(), &outside);
}

TEST(SceneInstantiate, CopyRunsItsOwnLifecycle) {
  Journal journal;  // outlives the scene, whose teardown still reports
  Scene scene;
  GameObject& lamp = scene.createObject("lamp");
  lamp.addComponent<Probe>(journal, "t");
  lamp.addComponent<Probe>(journal, "off").setEnabled(false);
  GameObject& bulb = scene.createObject("bulb", &lamp);
  bulb.setActive(false);
  bulb.addComponent<Probe>(journal, "bulb");
  scene.runFrame();
  drain(journal);

  GameObject& copy = scene.instantiate(lamp);
  // The copy takes over the disabled state: "off" wakes but is not enabled. The bulb is inactive
  // in the copy as well, so it stays silent.
  EXPECT_THAT(drain(journal), ElementsAre("t.awake", "t.enable", "off.awake"));
  // The copy has taken over the label "t", so it is renamed to tell the two apart in the journal.
  // getComponent returns the first Probe of the object.
  copy.getComponent<Probe>()->label = "k";
  scene.runFrame();
  // Only the copy has a start, since the template had its own in the first frame. In the later
  // phases the copy comes after the template, being created later.
  EXPECT_THAT(drain(journal), ElementsAre("k.start", "t.update", "k.update", "t.late", "k.late"));
  copy.child(0).setActive(true);
  EXPECT_THAT(drain(journal), ElementsAre("bulb.awake", "bulb.enable"));

  // An inactive template gives an inactive copy that wakes when it is switched on.
  lamp.setActive(false);
  drain(journal);
  GameObject& dormant = scene.instantiate(lamp);
  EXPECT_FALSE(dormant.activeSelf());
  EXPECT_THAT(journal, IsEmpty());
  dormant.setActive(true);
  // The label is "t" again because this copy was made from the lamp and not from the renamed copy.
  EXPECT_THAT(drain(journal), ElementsAre("t.awake", "t.enable", "off.awake"));
}

TEST(SceneInstantiate, KeepsTheLocalOrTheWorldPoseAsAsked) {
  Scene scene;
  GameObject& stand = scene.createObject("stand");
  stand.transform().setLocalPosition({5, 0, 0});
  stand.transform().setLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  // The scale is the same on all axes on purpose. With an uneven one, the rotated table's world
  // pose could need a shear, which position, rotation and scale cannot express.
  stand.transform().setLocalScale(glm::vec3(2.0f));
  GameObject& table = scene.createObject("table");
  table.transform().setLocalPosition({1, 2, 3});
  table.transform().setLocalRotation(glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));
  table.transform().setLocalScale({1.0f, 0.5f, 1.0f});

  // With false the local values are copied as they are, so the copy appears in another place in
  // the world, moved, turned and scaled by the stand.
  GameObject& local = scene.instantiate(table, &stand, false);
  EXPECT_EQ(local.transform().localPosition(), table.transform().localPosition());
  expectNear(local.transform().localMatrix(), table.transform().localMatrix());

  // With true the local values are worked out anew. The offset from the stand is (-4, 2, 3);
  // turning it back by 90 degrees about y gives (-3, 2, -4), and halving it for the scale gives a
  // local position of (-1.5, 1, -2).
  GameObject& world = scene.instantiate(table, &stand, true);
  EXPECT_EQ(world.parent(), &stand);
  // Compared with a tolerance, since the new local values pass through an inverse rotation and a
  // division.
  expectNear(world.transform().localToWorld(), table.transform().localToWorld());
}

TEST(SceneInstantiate, CopyUnderTheTemplateItselfCopiesTheTreeAsItWas) {
  Scene scene;
  GameObject& shelf = scene.createObject("shelf");
  GameObject& board = scene.createObject("board", &shelf);
  scene.createObject("book", &board);

  // The tree must be read before the copy is attached. Otherwise the copy would become part of its
  // own source and the copying would have no natural end.
  GameObject& underItself = scene.instantiate(shelf, &shelf);
  EXPECT_EQ(underItself.parent(), &shelf);
  EXPECT_EQ(shapeOf(underItself), "shelf(board(book))");

  // By now the shelf also holds the first copy, so this one has six objects: shelf, board and
  // book, and again shelf, board and book. Together with the three originals and the three of the
  // first copy that makes twelve.
  GameObject& underDescendant = scene.instantiate(shelf, &board);
  EXPECT_EQ(underDescendant.parent(), &board);
  EXPECT_EQ(shapeOf(underDescendant), "shelf(board(book),shelf(board(book)))");
  EXPECT_EQ(scene.objectCount(), 3u + 3u + 6u);
}

}  // namespace
}  // namespace habitaro
