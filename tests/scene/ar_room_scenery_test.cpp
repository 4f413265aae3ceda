/*
 * Builds the scenery of simulated rooms into a bare scene and checks what comes out: layers,
 * shadows, drawing cost, and where tables, walls and window end up. `SceneryFixture` supplies the
 * scene, a log kept in memory and the holder object. Its `build` returns the root of the new
 * scenery, and `boundsOf` finds a piece below that root by name and gives its world bounds. The
 * expected positions are worked out from the same `SimulatedRoom` that was passed to the builder,
 * so a change to the room data moves both sides of a check.
 */
#include "scene/ar_room_scenery.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "platform/log.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh_renderer.h"
#include "scene/ar_objects.h"

namespace habitaro {
namespace {

// Visits the object itself before its children, inactive ones included, so a check on the whole
// scenery covers its root as well.
void forEachObject(GameObject& object, const std::function<void(GameObject&)>& visit) {
  visit(object);
  for (std::size_t i = 0; i < object.childCount(); ++i)
    forEachObject(object.child(i), visit);
}

struct SceneryFixture {
  std::shared_ptr<MemoryLogSink> log = std::make_shared<MemoryLogSink>();
  Scene scene;
  GameObject* holder = nullptr;

  SceneryFixture() {
    // The sink is added before anything is built, so the warnings of the builder land in `log`.
    scene.log().addSink(log);
    holder = &scene.createObject("ArSessionObject");
  }
  GameObject& build(const SimulatedRoom& room) {
    GameObject& root = scene.createObject("ArRoom", holder);
    root.setLayer(kArRoomLayer);
    buildArRoomScenery(scene, root, room);
    return root;
  }
  // A piece that is missing or has no renderer fails the test here and yields default bounds, so
  // the caller carries on and its own checks on those bounds mean little.
  Bounds boundsOf(GameObject& root, const std::string& name) {
    GameObject* found = nullptr;
    forEachObject(root, [&](GameObject& o) {
      // Keeps the first match in the order of the walk; later objects of the same name are
      // ignored.
      if (!found && o.name() == name) found = &o;
    });
    if (!found || !found->getComponent<MeshRenderer>()) {
      ADD_FAILURE() << "no " << name << " in the scenery";
      return {};
    }
    return found->getComponent<MeshRenderer>()->worldBounds();
  }
};

// A floor at height 0 and two raised planes, one square and one six-sided. An outline's corners
// are x and z in the world: the desk reaches from 0.6 to 1.4 in x and from 1.6 to 2.4 in z, at
// height 0.74.
SimulatedRoom roomFileRoom() {
  SimulatedRoom room;
  room.planes.push_back({"floor", 0.0f, {{-2, 0.5f}, {2, 0.5f}, {2, 5}, {-2, 5}}, 0.5});
  room.planes.push_back(
      {"desk", 0.74f, {{0.6f, 1.6f}, {1.4f, 1.6f}, {1.4f, 2.4f}, {0.6f, 2.4f}}, 2.0});
  room.planes.push_back(
      {"round",
       0.5f,
       {{-1.2f, 2.0f}, {-0.9f, 1.8f}, {-0.6f, 2.0f}, {-0.6f, 2.4f}, {-0.9f, 2.6f}, {-1.2f, 2.4f}},
       1.0});
  return room;
}

TEST(ArRoomScenery, IsTheRoomLayersAloneWithoutCollidersAndCheapToDraw) {
  SceneryFixture fixture;
  GameObject& root = fixture.build(builtInRoom());
  std::size_t triangles = 0;
  std::size_t drawCalls = 0;
  int renderers = 0;
  forEachObject(root, [&](GameObject& object) {
    EXPECT_EQ(object.layer(), kArRoomLayer) << object.name();
    EXPECT_EQ(object.getComponent<BoxCollider>(), nullptr) << object.name();
    auto* renderer = object.getComponent<MeshRenderer>();
    if (!renderer) return;
    ++renderers;
    // A failed assertion leaves only this lambda, so the walk goes on with the next object.
    ASSERT_NE(renderer->mesh, nullptr) << object.name();
    // There is one material for each submesh, and each submesh is counted below as one draw call.
    EXPECT_EQ(renderer->sharedMaterials.size(), renderer->mesh->subMeshes.size()) << object.name();
    drawCalls += renderer->mesh->subMeshes.size();
    triangles += renderer->mesh->indices.size() / 3;
    // Only what stands on the floor casts a contact shadow; a shadow under the floor, the walls
    // or the rug would darken the whole room.
    const bool flat = object.name() == "Floor" || object.name() == "Walls" ||
                      object.name() == "Window" || object.name() == "rug";
    EXPECT_EQ(renderer->castShadows, !flat) << object.name();
  });
  // The floor, walls, window, the table under the raised plane and the seven decor pieces.
  EXPECT_EQ(renderers, 3 + 1 + 7);
  EXPECT_LE(drawCalls, 30u);
  EXPECT_LE(triangles, 20000u);
  // The built-in room uses only kinds of furniture the builder knows, so nothing is logged.
  EXPECT_TRUE(fixture.log->entries().empty());
}

TEST(ArRoomScenery, ATableStandsUnderEachRaisedPlaneWithThePlanesOutlineAsItsTop) {
  SceneryFixture fixture;
  const SimulatedRoom room = roomFileRoom();
  GameObject& root = fixture.build(room);
  // The floor is a plane too, but it lies at height 0 and must not get a table.
  EXPECT_EQ(fixture.scene.findByName("Table floor"), nullptr);
  for (const SimulatedRoom::Plane& plane : room.planes) {
    if (plane.y == 0.0f) continue;
    SCOPED_TRACE(plane.name);
    const Bounds table = fixture.boundsOf(root, "Table " + plane.name);
    // Starting from the first corner, the loop widens the range to the outline's bounding box. For
    // `round` that gives -1.2 to -0.6 in x and 1.8 to 2.6 in z.
    glm::vec2 low = plane.outline[0];
    glm::vec2 high = plane.outline[0];
    for (glm::vec2 corner : plane.outline) {
      low = glm::min(low, corner);
      high = glm::max(high, corner);
    }
    EXPECT_NEAR(table.max.y, plane.y, 1e-4f) << "the top is not where the plane is";
    EXPECT_NEAR(table.min.y, 0.0f, 1e-4f) << "it does not stand on the floor";
    EXPECT_NEAR(table.min.x, low.x, 1e-4f);
    // The outline's second coordinate is the world's z, hence `low.y` against `min.z`.
    EXPECT_NEAR(table.min.z, low.y, 1e-4f);
    EXPECT_NEAR(table.max.x, high.x, 1e-4f);
    EXPECT_NEAR(table.max.z, high.y, 1e-4f);
  }
}

TEST(ArRoomScenery, TheWallsHoldEverythingAndTheWindowIsWhereItBelongs) {
  struct Case {
    std::string name;
    float cameraYaw;
    std::optional<glm::vec3> window;
    // Which side of the walls' box the window is on: +-1 in x or z.
    glm::ivec2 side;
    bool planes = true;
  };
  // Without a window piece the window belongs in the wall the camera faces: yaw 0 looks along +z,
  // 90 along +x and 180 along -z. A window piece overrides this: at x = -2.5 it pulls the window
  // to the -x wall although the camera looks along +z.
  const Case cases[] = {
      {"facing +z, no window piece", 0.0f, std::nullopt, {0, 1}},
      {"facing +x, no window piece", 90.0f, std::nullopt, {1, 0}},
      {"facing -z, no window piece", 180.0f, std::nullopt, {0, -1}},
      {"a window piece by the -x wall", 0.0f, glm::vec3(-2.5f, 0.0f, 2.0f), {-1, 0}},
      {"a room of no planes", 0.0f, std::nullopt, {0, 1}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so no piece of an earlier room can be found or measured.
    SceneryFixture fixture;
    SimulatedRoom room = roomFileRoom();
    room.camera.yawDegrees = c.cameraYaw;
    if (!c.planes) room.planes.clear();
    // The sofa stands at z = 6, past the floor's edge at 5, so walls fitted to the planes alone
    // would cut through it.
    room.decor.push_back({"sofa", {0.0f, 0.0f, 6.0f}, 180.0f});
    if (c.window) room.decor.push_back({"window", *c.window, 90.0f});
    GameObject& root = fixture.build(room);
    const Bounds walls = fixture.boundsOf(root, "Walls");
    for (const SimulatedRoom::Plane& plane : room.planes) {
      // The walls keep 0.3 clear of the planes: the floor ends at x = 2, so the wall stands at 2.3
      // or beyond. The far z side is left out here, as the sofa reaches further and is checked
      // below.
      for (glm::vec2 corner : plane.outline) {
        EXPECT_LE(walls.min.x, corner.x - 0.3f + 1e-4f);
        EXPECT_GE(walls.max.x, corner.x + 0.3f - 1e-4f);
        EXPECT_LE(walls.min.z, corner.y - 0.3f + 1e-4f);
      }
    }
    const glm::vec3 eye = room.camera.position;
    // The smallest of the four distances from the camera to the walls decides, so one wall that is
    // too near is enough to fail.
    EXPECT_GE(std::min({eye.x - walls.min.x, walls.max.x - eye.x, eye.z - walls.min.z,
                        walls.max.z - eye.z}),
              1.5f - 1e-4f)
        << "a wall stands too close to the camera";
    const Bounds sofa = fixture.boundsOf(root, "sofa");
    EXPECT_GE(walls.max.z, sofa.max.z) << "the sofa goes through the wall";
    EXPECT_GT(walls.max.y, 2.0f);

    const glm::vec3 window = fixture.boundsOf(root, "Window").center();
    // A nonzero `side.x` means a wall across the x axis; otherwise the sign of `side.y` picks the
    // wall in z.
    if (c.side.x != 0) {
      EXPECT_NEAR(window.x, c.side.x > 0 ? walls.max.x : walls.min.x, 0.2f);
    } else {
      EXPECT_NEAR(window.z, c.side.y > 0 ? walls.max.z : walls.min.z, 0.2f);
    }
  }
}

TEST(ArRoomScenery, AKindOfFurnitureItDoesNotKnowIsLeftOutAndSaidSo) {
  SceneryFixture fixture;
  SimulatedRoom room = roomFileRoom();
  // The unknown piece comes before a known one, which shows that the builder goes on after
  // skipping it.
  room.decor.push_back({"grand_piano", {1.0f, 0.0f, 3.0f}, 0.0f});
  room.decor.push_back({"plant", {-1.0f, 0.0f, 4.0f}, 0.0f});
  GameObject& root = fixture.build(room);
  EXPECT_EQ(fixture.scene.findByName("grand_piano"), nullptr);
  EXPECT_FALSE(fixture.boundsOf(root, "plant").empty);
  // Asserted, not just expected, because the next lines read the first entry.
  ASSERT_EQ(fixture.log->entries().size(), 1u);
  EXPECT_EQ(fixture.log->entries()[0].level, LogLevel::Warning);
  EXPECT_NE(fixture.log->entries()[0].text.find("\"grand_piano\""), std::string::npos);
}

}  // namespace
}  // namespace habitaro
