/*
 * Checks how local position, rotation and scale combine into world values through a chain of
 * parents, and how local values are worked back when a world value is set or an object changes
 * parent. Each test builds a small tree in its own Scene, poses objects by their local values, and
 * compares the result with hand-worked numbers or with values read before the change. The numbers
 * fix the conventions too: right-handed turns, the parent's rotation on the left in products, and
 * +z as forward. In the caching test the reads between moves matter as much as the moves.
 */
#include "platform/transform.h"

#include <cmath>
#include <ostream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "platform/scene.h"
#include "support/glm_expect.h"

namespace habitaro {
namespace {

using testing::expectNear;

// Absolute, not relative: the expected values here are around 1 to 10, where float rounding stays
// well below it.
constexpr float kTolerance = 1e-4f;

// angleAxis needs a unit axis, so normalizing lets the tests write axes such as {1, 2, 0}. A zero
// axis would give NaN.
glm::quat aroundAxis(float degrees, glm::vec3 axis) {
  return glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
}

// Overload for vectors beside the one brought in by the using declaration, which serves the matrix
// comparisons below.
void expectNear(const glm::vec3& actual, const glm::vec3& expected) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], kTolerance) << "component " << i;
}

// Same orientation: q and -q are the same rotation.
void expectSameRotation(const glm::quat& actual, const glm::quat& expected) {
  // For unit quaternions the dot product is the cosine of half the angle between them, so a
  // tolerance of 1e-4 lets through a difference of about 1.6 degrees.
  EXPECT_NEAR(std::abs(glm::dot(actual, expected)), 1.0f, kTolerance);
}

struct Pose {
  glm::vec3 position{0.0f};
  // The w component comes first, so this is the identity rotation. An empty {} pose therefore
  // leaves an object exactly at its parent's frame.
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale{1.0f};
};

// Sets local values, so the world pose that results depends on the object's parent.
void place(GameObject& object, const Pose& pose) {
  object.transform().setLocalPosition(pose.position);
  object.transform().setLocalRotation(pose.rotation);
  object.transform().setLocalScale(pose.scale);
}

TEST(Transform, WorldPoseComposesPositionRotationAndScaleOfEveryAncestor) {
  Scene scene;
  GameObject& room = scene.createObject("room");
  GameObject& table = scene.createObject("table", &room);
  GameObject& cup = scene.createObject("cup", &table);
  place(room, {{1, 2, 3}, aroundAxis(90, {0, 1, 0}), glm::vec3(2.0f)});
  place(table, {{1, 0, 0}, aroundAxis(90, {1, 0, 0}), {1, 1, 3}});
  place(cup, {{0, 0, 1}, glm::quat(1, 0, 0, 0), glm::vec3(1.0f)});

  // Turning 90 degrees about y takes x to -z; the room's scale doubles the offset.
  expectNear(table.transform().position(), {1, 2, 1});
  expectSameRotation(table.transform().rotation(),
                     aroundAxis(90, {0, 1, 0}) * aroundAxis(90, {1, 0, 0}));
  // The room's uniform 2 multiplies the table's {1, 1, 3} component by component; being uniform,
  // it is unaffected by the table's turn.
  expectNear(table.transform().lossyScale(), {2, 2, 6});
  // The cup sits one unit along the table's own z: stretched by 3 and then by 2, and turned to
  // point down world y.
  expectNear(cup.transform().position(), {1, -4, 1});
  // The table's quarter turn about x takes y to z and z to -y; the room's turn about y then takes
  // z to x and leaves -y alone.
  expectNear(table.transform().up(), {1, 0, 0});
  expectNear(table.transform().forward(), {0, -1, 0});

  const glm::vec3 point(0.5f, -2.0f, 7.0f);
  // An arbitrary point with three different components, so that a swapped axis or a wrong order in
  // the inverse would show.
  expectNear(cup.transform().inverseTransformPoint(cup.transform().transformPoint(point)), point);
  expectNear(cup.transform().transformPoint({0, 0, 0}), cup.transform().position());
  expectNear(cup.transform().worldToLocal() * cup.transform().localToWorld(), glm::mat4(1.0f));
}

TEST(Transform, WorldValuesCanBeSetUnderATransformedParent) {
  Scene scene;
  GameObject& shelf = scene.createObject("shelf");
  GameObject& book = scene.createObject("book", &shelf);
  place(shelf, {{4, 0, -1}, aroundAxis(-60, {1, 2, 0}), glm::vec3(0.5f)});
  place(book, {{1, 1, 1}, aroundAxis(10, {0, 0, 1}), glm::vec3(1.0f)});

  // The shelf is moved, turned and scaled by 0.5, so the local position must undo all three for
  // the world value to read back as given.
  book.transform().setPosition({-3, 2, 5});
  expectNear(book.transform().position(), {-3, 2, 5});
  const glm::quat wanted = aroundAxis(135, {0, 1, 1});
  book.transform().setRotation(wanted);
  expectSameRotation(book.transform().rotation(), wanted);
  expectNear(book.transform().position(), {-3, 2, 5});  // turning did not move it

  // Rotation about the object's own axes: a turn about its own x after a turn about world y.
  GameObject& lamp = scene.createObject("lamp");
  lamp.transform().setLocalRotation(aroundAxis(90, {0, 1, 0}));
  // The angles are in degrees, and the new turn goes on the right of the existing rotation.
  // Forward z goes to -y, which the turn about y keeps; in the opposite order it would end at {1,
  // 0, 0}.
  lamp.transform().rotateLocal({90, 0, 0});
  expectNear(lamp.transform().forward(), {0, -1, 0});
  expectNear(lamp.transform().right(), {0, 0, -1});
}

struct ReparentCase {
  // Becomes the suffix of the test name, so it must be unique in the suite and hold no spaces or
  // punctuation.
  const char* name;
  Pose oldParent;
  Pose newParent;
  // When true the object goes to the top level and newParent has no effect on it.
  bool newParentIsRoot;
  Pose object;
};

// GoogleTest finds this by argument type and prints the name for a parameter instead of its raw
// bytes.
void PrintTo(const ReparentCase& test, std::ostream* out) {
  *out << test.name;
}

class TransformReparent : public ::testing::TestWithParam<ReparentCase> {};

TEST_P(TransformReparent, SetParentKeepsTheWorldPoseOfTheObjectAndItsChildren) {
  const ReparentCase& test = GetParam();
  Scene scene;
  GameObject& from = scene.createObject("from");
  GameObject& to = scene.createObject("to");
  GameObject& object = scene.createObject("object", &from);
  GameObject& child = scene.createObject("child", &object);
  place(from, test.oldParent);
  place(to, test.newParent);
  place(object, test.object);
  place(child, {{0, 1, 2}, aroundAxis(90, {0, 0, 1}), glm::vec3(1.0f)});
  // Copies taken before the move. These reads also come before the change of parent, so a world
  // value kept from the old parent would show up below.
  const glm::mat4 world = object.transform().localToWorld();
  const glm::mat4 childWorld = child.transform().localToWorld();

  object.setParent(test.newParentIsRoot ? nullptr : &to);
  EXPECT_EQ(object.parent(), test.newParentIsRoot ? nullptr : &to);
  expectNear(object.transform().localToWorld(), world);
  expectNear(child.transform().localToWorld(), childWorld);
  // Taking a rotation out of a scaled matrix without removing the scale first would leave a
  // quaternion that is not of unit length.
  EXPECT_NEAR(glm::length(object.transform().localRotation()), 1.0f, kTolerance);

  // Without keeping the world pose the local values stay as they are.
  const Pose kept{object.transform().localPosition(), object.transform().localRotation(),
                  object.transform().localScale()};
  // Compared exactly, not within a tolerance, since without keeping the world pose nothing is to
  // be recomputed.
  object.setParent(&from, false);
  EXPECT_EQ(object.transform().localPosition(), kept.position);
  EXPECT_EQ(object.transform().localRotation(), kept.rotation);
  EXPECT_EQ(object.transform().localScale(), kept.scale);
}

// In each case the object's world matrix still splits into position, rotation and scale. A parent
// with unequal scales over an object turned by, say, 30 degrees across them would shear it, and no
// local scale could reproduce that, so new cases should avoid it.
INSTANTIATE_TEST_SUITE_P(
    Poses, TransformReparent,
    ::testing::Values(ReparentCase{"RootToTurnedScaledParent",
                                   {},
                                   {{3, 0, 0}, aroundAxis(90, {0, 1, 0}), glm::vec3(2.0f)},
                                   false,
                                   {{1, 2, 3}, aroundAxis(30, {1, 0, 0}), glm::vec3(1.5f)}},
                      ReparentCase{"BetweenTurnedParents",
                                   {{0, 1, 0}, aroundAxis(30, {1, 0, 0}), glm::vec3(1.0f)},
                                   {{-2, 0, 5}, aroundAxis(-45, {0, 0, 1}), glm::vec3(0.5f)},
                                   false,
                                   {{1, 0, 1}, aroundAxis(70, {1, 1, 0}), {1, 2, 3}}},
                      ReparentCase{"TurnedScaledParentToRoot",
                                   {{7, -1, 2}, aroundAxis(200, {0, 1, 1}), glm::vec3(3.0f)},
                                   {},
                                   true,
                                   {{0, 0, 2}, aroundAxis(15, {0, 1, 0}), glm::vec3(1.0f)}},
                      // Stretched along x while the object is turned a quarter about z: in the
                      // world the stretch lies along the object's own y.
                      ReparentCase{"StretchedParentQuarterTurn",
                                   {{0, 0, 0}, glm::quat(1, 0, 0, 0), {2, 1, 1}},
                                   {},
                                   true,
                                   {{1, 1, 0}, aroundAxis(90, {0, 0, 1}), glm::vec3(1.0f)}},
                      ReparentCase{"MirroredParentToRoot",
                                   {{1, 0, 0}, aroundAxis(40, {0, 1, 0}), {-1, 1, 1}},
                                   {},
                                   true,
                                   {{0, 2, 0}, aroundAxis(25, {1, 0, 0}), glm::vec3(1.0f)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks the split itself, which matrix comparison alone would not pin down. The object's own x
// points along world y, where the scale is 1, and its own y along world -x, where it is 2, hence
// {1, 2, 1} with the rotation unchanged.
TEST(Transform, StretchUnderAQuarterTurnMovesToTheOtherAxis) {
  Scene scene;
  GameObject& stretched = scene.createObject("stretched");
  stretched.transform().setLocalScale({2, 1, 1});
  GameObject& object = scene.createObject("object", &stretched);
  object.transform().setLocalRotation(aroundAxis(90, {0, 0, 1}));
  object.setParent(nullptr);
  expectNear(object.transform().localScale(), {1, 2, 1});
  expectSameRotation(object.transform().localRotation(), aroundAxis(90, {0, 0, 1}));
}

// World values are cached: every way of moving an object must reach what its descendants report
// after they were read once.
TEST(Transform, DescendantsReadOnceFollowEveryLaterMoveOfAnAncestor) {
  Scene scene;
  GameObject& room = scene.createObject("room");
  GameObject& other = scene.createObject("other");
  GameObject& table = scene.createObject("table", &room);
  GameObject& cup = scene.createObject("cup", &table);
  cup.transform().setLocalPosition({0, 1, 0});
  other.transform().setLocalPosition({0, 0, 10});
  // This first read matters: it gives the cup a cached world position that the moves below must
  // make out of date.
  expectNear(cup.transform().position(), {0, 1, 0});

  room.transform().setLocalPosition({5, 0, 0});
  expectNear(cup.transform().position(), {5, 1, 0});
  room.transform().setLocalRotation(aroundAxis(180, {0, 0, 1}));
  expectNear(cup.transform().position(), {5, -1, 0});
  expectSameRotation(cup.transform().rotation(), aroundAxis(180, {0, 0, 1}));
  room.transform().setLocalScale(glm::vec3(3.0f));
  expectNear(cup.transform().position(), {5, -3, 0});
  expectNear(cup.transform().lossyScale(), glm::vec3(3.0f));

  // Moving the middle object after a move of the top one that was never read.
  room.transform().setLocalPosition({0, 0, 0});
  // The cup is at 1 + 1 = 2 along the room's y; times 3 and turned by 180 degrees, that is -6.
  table.transform().setLocalPosition({0, 1, 0});
  expectNear(cup.transform().position(), {0, -6, 0});

  // The table keeps its local {0, 1, 0} and leaves the room's turn and scale behind, so the cup
  // lands at y = 2 and takes z = 10 from its new ancestor.
  table.setParent(&other, false);
  expectNear(cup.transform().position(), {0, 2, 10});
  expectNear(cup.transform().lossyScale(), glm::vec3(1.0f));
  // The copy brings its child along and keeps local values, so under the room its cup is back at
  // -6 although the original table now hangs elsewhere.
  GameObject& copy = scene.instantiate(table, &room);
  expectNear(copy.child(0).transform().position(), {0, -6, 0});
}

}  // namespace
}  // namespace habitaro
