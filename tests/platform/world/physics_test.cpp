#include "platform/world/physics.h"

#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "platform/scene.h"
#include "platform/world/box_collider.h"

namespace habitaro {
namespace {

constexpr float kTolerance = 1e-4f;

void expectNear(glm::vec3 actual, glm::vec3 expected) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], kTolerance) << "component " << i;
}

struct Room {
  Scene scene;
  static constexpr int kArticles = 8;
  static constexpr std::uint32_t kArticlesMask = 1u << kArticles;

  BoxCollider& box(std::string name, glm::vec3 position, GameObject* parent = nullptr,
                   int layer = kArticles) {
    GameObject& object = scene.createObject(std::move(name), parent);
    object.setLayer(layer);
    object.transform().setPosition(position);
    return object.addComponent<BoxCollider>();
  }
};

const Ray kAlongZ{{0, 0, -10}, {0, 0, 1}};

TEST(Raycast, HitsTheNearestBoxWithPointNormalAndDistance) {
  Room room;
  room.box("far", {0, 0, 5});
  BoxCollider& near = room.box("near", {0, 0, 2});
  room.box("beside", {3, 0, 0});
  const auto hit = raycast(room.scene, kAlongZ, Room::kArticlesMask);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &near);
  expectNear(hit->point, {0, 0, 1.5f});
  expectNear(hit->normal, {0, 0, -1});
  EXPECT_NEAR(hit->distance, 11.5f, kTolerance);

  EXPECT_FALSE(raycast(room.scene, kAlongZ, Room::kArticlesMask, 11.0f));
  EXPECT_FALSE(raycast(room.scene, {{0, 0, 10}, {0, 0, 1}}, Room::kArticlesMask));
}

TEST(Raycast, BoxesAreOrientedAndScaledByEveryParent) {
  Room room;
  GameObject& stand = room.scene.createObject("stand");
  stand.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  stand.transform().setLocalScale({1, 1, 4});
  // A box stretched along the parent's z, which the turn lays along world x: the ray along x
  // from far away meets its end face at x = -2 instead of -0.5.
  BoxCollider& beam = room.box("beam", {0, 0, 0}, &stand);
  const auto hit = raycast(room.scene, {{-10, 0, 0}, {1, 0, 0}}, Room::kArticlesMask);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &beam);
  expectNear(hit->point, {-2, 0, 0});
  expectNear(hit->normal, {-1, 0, 0});
  // Across it the box is only one unit thick: a ray along z at x = 1.5 still meets it.
  const auto across = raycast(room.scene, {{1.5f, 0, -10}, {0, 0, 1}}, Room::kArticlesMask);
  ASSERT_TRUE(across);
  expectNear(across->point, {1.5f, 0, -0.5f});

  // The collider's own centre and size are in the object's coordinates too.
  beam.center = {0, 0, 1};  // one unit of the stretched z: four world units along x
  beam.size = {1, 1, 0.5f};
  const auto moved = raycast(room.scene, {{-10, 0, 0}, {1, 0, 0}}, Room::kArticlesMask);
  ASSERT_TRUE(moved);
  expectNear(moved->point, {3, 0, 0});
}

TEST(Raycast, ABoxShearedByAStretchedParentIsHitOutToItsFarthestCorner) {
  Room room;
  GameObject& stretched = room.scene.createObject("stretched");
  stretched.transform().setLocalScale({4, 1, 1});
  // Turned under a parent stretched along x, the unit box becomes a rhombus whose corners lie
  // at x = +-2.83 and y = +-0.71: farther from its centre than the half diagonal of the box
  // times the longest of its stretched axes (2.52).
  GameObject& turned = room.scene.createObject("turned", &stretched);
  turned.transform().setLocalRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 0, 1)));
  BoxCollider& rhombus = room.box("rhombus", {0, 0, 0}, &turned);
  const auto hit = raycast(room.scene, {{2.7f, 0, -10}, {0, 0, 1}}, Room::kArticlesMask);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider, &rhombus);
  expectNear(hit->point, {2.7f, 0, -0.5f});
  expectNear(hit->normal, {0, 0, -1});
  EXPECT_FALSE(raycast(room.scene, {{2.9f, 0, -10}, {0, 0, 1}}, Room::kArticlesMask));
}

TEST(Raycast, SkipsOtherLayersDisabledCollidersAndInactiveObjects) {
  Room room;
  BoxCollider& behind = room.box("behind", {0, 0, 6});
  BoxCollider& floor = room.box("floor", {0, 0, 0}, nullptr, 0);
  EXPECT_EQ(raycast(room.scene, kAlongZ, Room::kArticlesMask)->collider, &behind);
  EXPECT_EQ(raycast(room.scene, kAlongZ, Room::kArticlesMask | 1u)->collider, &floor);

  BoxCollider& disabled = room.box("disabled", {0, 0, 2});
  disabled.setEnabled(false);
  GameObject& hidden = room.scene.createObject("hidden");
  room.box("inside hidden", {0, 0, 3}, &hidden);
  hidden.setActive(false);
  EXPECT_EQ(raycast(room.scene, kAlongZ, Room::kArticlesMask)->collider, &behind);
  EXPECT_FALSE(raycast(room.scene, kAlongZ, 0u));
}

TEST(Raycast, FollowsCollidersAsTheyAreActivatedEnabledCopiedAndDestroyed) {
  Room room;
  BoxCollider& behind = room.box("behind", {0, 0, 6});
  GameObject& shelf = room.scene.createObject("shelf");
  shelf.setActive(false);
  BoxCollider& book = room.box("book", {0, 0, 3}, &shelf);
  const auto nearest = [&] { return raycast(room.scene, kAlongZ, Room::kArticlesMask)->collider; };
  EXPECT_EQ(nearest(), &behind);

  shelf.setActive(true);
  EXPECT_EQ(nearest(), &book);
  book.setEnabled(false);
  EXPECT_EQ(nearest(), &behind);
  book.setEnabled(true);
  EXPECT_EQ(nearest(), &book);

  GameObject& copy = room.scene.instantiate(shelf);
  copy.transform().setPosition({0, 0, -2});
  EXPECT_EQ(nearest()->gameObject().parent(), &copy);
  room.scene.destroyImmediate(copy);
  EXPECT_EQ(nearest(), &book);
  room.scene.destroyImmediate(shelf);
  EXPECT_EQ(nearest(), &behind);
}

TEST(Raycast, ARayStartingInsideABoxDoesNotHitIt) {
  Room room;
  room.box("around", {0, 0, 0});
  BoxCollider& ahead = room.box("ahead", {0, 0, 3});
  EXPECT_EQ(raycast(room.scene, {{0, 0, 0}, {0, 0, 1}}, Room::kArticlesMask)->collider, &ahead);
}

}  // namespace
}  // namespace habitaro
