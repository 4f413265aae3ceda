/*
 * Tests the data behind drawn objects: bounds under a transform, meshes that drop their CPU
 * arrays, material properties with fallbacks, and the renderers that bring these together. Much of
 * it is about sharing. A renderer uses the shared materials it was given until materials() is
 * called, which puts copies in their place, and an instantiated object starts out sharing mesh and
 * materials with its source. World bounds are asked for again after objects or bones move, and
 * must follow them.
 */
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <gtest/gtest.h>

#include "platform/scene.h"
#include "platform/world/bounds.h"
#include "platform/world/material.h"
#include "platform/world/mesh.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {
namespace {

constexpr float kTolerance = 1e-4f;

void expectNear(glm::vec3 actual, glm::vec3 expected) {
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(actual[i], expected[i], kTolerance) << "component " << i;
}

// Holds a single triangle whose corners span the cube. The vertex count and the bounds are set by
// hand, apart from the arrays, so a change to the positions must be carried over to both.
std::shared_ptr<Mesh> unitCube() {
  auto mesh = std::make_shared<Mesh>();
  mesh->positions = {{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f}};
  mesh->indices = {0, 1, 2};
  mesh->subMeshes = {{MeshTopology::Triangles, 0, 3}};
  mesh->vertexCount = 3;
  mesh->bounds = Bounds::fromMinMax(glm::vec3(-0.5f), glm::vec3(0.5f));
  return mesh;
}

TEST(Bounds, TransformedBoxEnclosesEveryTurnedCorner) {
  const Bounds box = Bounds::fromMinMax({0, 0, 0}, {2, 1, 1});
  const glm::mat4 turned = glm::translate(glm::mat4(1.0f), {10, 0, 0}) *
                           glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), {0, 0, 1});
  // The turn takes (x, y) to (d(x - y), d(x + y)). Corner (0, 1) gives the lowest x, -d, corner
  // (2, 0) the highest, 2d, and corner (2, 1) the highest y, 3d. Turning only the min and max
  // corners would give x from 0 to d and miss both limits.
  const Bounds world = transformBounds(box, turned);
  const float d = std::sqrt(0.5f);
  expectNear(world.min, {10 - d, 0, 0});
  expectNear(world.max, {10 + 2 * d, 3 * d, 1});
  // An empty box must stay empty and not turn into a box around the translated origin.
  EXPECT_TRUE(transformBounds(Bounds{}, turned).empty);
}

TEST(Mesh, ReleasingCpuDataFreesTheArraysAndKeepsWhatDrawingNeeds) {
  auto mesh = unitCube();
  mesh->releaseCpuData();
  EXPECT_TRUE(mesh->cpuDataReleased());
  EXPECT_TRUE(mesh->positions.empty());
  // A cleared vector is empty yet may keep its memory; zero capacity shows that the memory was
  // given back.
  EXPECT_EQ(mesh->positions.capacity(), 0u);
  EXPECT_EQ(mesh->indices.capacity(), 0u);
  EXPECT_EQ(mesh->vertexCount, 3u);
  ASSERT_EQ(mesh->subMeshes.size(), 1u);
  EXPECT_EQ(mesh->subMeshes[0].indexCount, 3u);
  expectNear(mesh->bounds.max, glm::vec3(0.5f));
}

TEST(Material, PropertiesReadTheirFallbackUntilSetAndTexturesCanBeCleared) {
  Material material;
  EXPECT_FALSE(material.hasFloat("metallicFactor"));
  EXPECT_EQ(material.getFloat("metallicFactor", 1.0f), 1.0f);
  // Set twice and left at zero: the later value replaces the earlier one, and a stored 0 must be
  // told apart from an unset property, which would read the fallback of 1.
  material.setFloat("metallicFactor", 0.25f);
  material.setFloat("metallicFactor", 0.0f);
  EXPECT_TRUE(material.hasFloat("metallicFactor"));
  EXPECT_EQ(material.getFloat("metallicFactor", 1.0f), 0.0f);

  EXPECT_EQ(material.getColor("emissiveFactor", glm::vec4(0.0f)), glm::vec4(0.0f));
  material.setColor("baseColorFactor", {0.5f, 0.25f, 1.0f, 1.0f});
  EXPECT_EQ(material.getColor("baseColorFactor"), glm::vec4(0.5f, 0.25f, 1.0f, 1.0f));

  EXPECT_EQ(material.getTexture("normalTexture"), nullptr);
  auto texture = std::make_shared<MaterialTexture>();
  material.setTexture("normalTexture", texture);
  EXPECT_EQ(material.getTexture("normalTexture"), texture);
  material.setTexture("normalTexture", nullptr);
  EXPECT_EQ(material.getTexture("normalTexture"), nullptr);
}

// The order of the members matters: the objects are created in scene, seat needs holder as its
// parent, and renderer is added to seat.
struct Chair {
  Scene scene;
  std::shared_ptr<Mesh> mesh = unitCube();
  std::shared_ptr<Material> wood = std::make_shared<Material>();
  GameObject& holder = scene.createObject("holder");
  GameObject& seat = scene.createObject("seat", &holder);
  MeshRenderer& renderer = seat.addComponent<MeshRenderer>();

  Chair() {
    wood->name = "wood";
    wood->setFloat("metallicFactor", 1.0f);
    renderer.mesh = mesh;
    // The null second slot checks that a missing material stays null when copies are made.
    renderer.sharedMaterials = {wood, nullptr};
  }
};

TEST(Renderer, OwnMaterialsAreCopiesOnceAndLeaveTheSharedOnesAlone) {
  Chair chair;
  EXPECT_FALSE(chair.renderer.hasOwnMaterials());
  // This first call makes the copies. Changing one below must leave the 1 stored in wood alone,
  // since other renderers may be using it.
  auto& own = chair.renderer.materials();
  ASSERT_EQ(own.size(), 2u);
  EXPECT_NE(own[0], chair.wood);
  EXPECT_EQ(own[0]->name, "wood");
  EXPECT_EQ(own[1], nullptr);
  own[0]->setFloat("metallicFactor", 0.0f);
  EXPECT_EQ(chair.wood->getFloat("metallicFactor"), 1.0f);
  // Later calls hand out the same copies.
  EXPECT_EQ(chair.renderer.materials()[0], own[0]);
  EXPECT_TRUE(chair.renderer.hasOwnMaterials());
}

TEST(Renderer, ACopySharesMeshAndMaterialsUntilItAsksForItsOwn) {
  Chair chair;
  // Taken before instantiating, so this is the chair's own copy and not wood, and the instance
  // receives it as its shared material. The variable holds its own shared pointer, so it still
  // names that material after the instance has replaced its slot.
  auto tinted = chair.renderer.materials()[0];
  GameObject& copy = chair.scene.instantiate(chair.holder);
  auto* copied = copy.child(0).getComponent<MeshRenderer>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->mesh, chair.mesh);
  EXPECT_EQ(copied->sharedMaterials[0], tinted);
  EXPECT_FALSE(copied->hasOwnMaterials());

  copied->materials()[0]->setFloat("roughnessFactor", 0.1f);
  EXPECT_NE(copied->sharedMaterials[0], tinted);
  EXPECT_FALSE(tinted->hasFloat("roughnessFactor"));
}

TEST(Renderer, WorldBoundsFollowTheObjectAndItsParents) {
  Chair chair;
  chair.holder.transform().setPosition({0, 1, 0});
  chair.holder.transform().setRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  // This states the seat's pose in the world, so the holder's turn and shift must not show in the
  // result. The cube, doubled along x and centred on (3, 1, 0), spans 3 ± 1, 1 ± 0.5 and ± 0.5.
  chair.seat.transform().setWorldMatrix(glm::translate(glm::mat4(1.0f), {3, 1, 0}) *
                                        glm::scale(glm::mat4(1.0f), {2, 1, 1}));
  const Bounds world = chair.renderer.worldBounds();
  expectNear(world.min, {2, 0.5f, -0.5f});
  expectNear(world.max, {4, 1.5f, 0.5f});

  chair.renderer.mesh = nullptr;
  EXPECT_TRUE(chair.renderer.worldBounds().empty);
}

TEST(SkinnedMeshRenderer, BoundsComeFromTheBonesAndCopiesPointAtTheirOwnBones) {
  Scene scene;
  GameObject& rig = scene.createObject("rig");
  GameObject& bone = scene.createObject("bone", &rig);
  GameObject& skin = scene.createObject("skin", &rig);
  bone.transform().setPosition({5, 0, 0});
  skin.transform().setPosition({-100, 0, 0});  // the skin's own node plays no part
  auto& skinned = skin.addComponent<SkinnedMeshRenderer>();
  skinned.mesh = unitCube();
  skinned.bones = {Ref<GameObject>(bone)};
  // Pairs with the bone at the same index. The bone at x = 5 and this shift of -5 cancel out, so
  // the bounds are centred on 0; with the bone at 6 the centre moves to 6 - 5 = 1.
  skinned.inverseBindMatrices = {glm::translate(glm::mat4(1.0f), {-5, 0, 0})};
  expectNear(skinned.worldBounds().center(), {0, 0, 0});

  bone.transform().setPosition({6, 0, 0});
  expectNear(skinned.worldBounds().center(), {1, 0, 0});

  // The bone was created before the skin, so the copy has them as child 0 and child 1. The bone
  // reference has to be redirected to the copied bone, or the copy would move with the original
  // rig.
  GameObject& copy = scene.instantiate(rig);
  auto* copied = copy.child(1).getComponent<SkinnedMeshRenderer>();
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->bones.size(), 1u);
  EXPECT_EQ(copied->bones[0].get(), &copy.child(0));
  EXPECT_EQ(copied->mesh, skinned.mesh);
}

}  // namespace
}  // namespace habitaro
