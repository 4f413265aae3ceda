/*
 * Runs the app in AR mode against a simulated room and checks that the reticle lies where a tap,
 * or a click on the editor, would put the waiting model, and that it is hidden while a tap would
 * place nothing. The fixture launches the room, hands over a template and aims the camera; the
 * tests then step frames and compare the reticle with the app's own raycast. The reticle needs
 * both a template and a found floor, and changes of camera, pointer or mode are checked after
 * another frame.
 */
#include "ar/placement_reticle.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ar/ar_tap_to_place.h"
#include "ar/object_select_and_move.h"
#include "platform/ar/ar_raycast_manager.h"
#include "platform/ar/simulated_ar_backend.h"
#include "platform/layer_names.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh_renderer.h"
#include "support/app_fixture.h"

namespace habitaro {
namespace {

// The camera starts 1.4 m up looking 35 degrees down: the middle of the screen meets the floor
// 2 m ahead. Looking 45 degrees down it meets it 1.4 m ahead; looking up it meets nothing.
constexpr glm::vec2 kMiddle{540.0f, 960.0f};
// 1.4 m / tan 35° is 1.9994 m, so this rounded point is about 0.6 mm off and still fits inside
// kMillimetre. Another start height or pitch needs a new value here.
constexpr glm::vec3 kMiddleOnFloor{0.0f, 0.0f, 2.0f};
constexpr glm::vec3 kCameraAt{0.0f, 1.4f, 0.0f};
constexpr float kMillimetre = 0.001f;

// The app in AR mode in a room whose floor is found 0.5 s into the session.
class PlacementReticleTest : public testing::AppFixture {
 protected:
  // The floor runs from 0.3 m to 4 m ahead, so the point 2 m ahead is well inside it. 40 frames at
  // 60 a second are 0.67 s, past the 0.5 s at which the floor appears.
  void launchInRoom(PlatformFlavour platform = PlatformFlavour::Android) {
    AppLaunch settings = launchSettings();
    settings.platform = platform;
    SimulatedRoom room;
    room.planes.push_back({"floor", 0.0f, {{-2, 0.3f}, {2, 0.3f}, {2, 4}, {-2, 4}}, 0.5});
    settings.devices.arRoom = room;
    launch(settings);
    ui().SwitchBackAndToAr(false);
    frames(40);
  }

  GameObject& makeTemplate(const std::string& name) {
    GameObject& chair = scene().createObject(name);
    chair.setActive(false);
    chair.addComponent<BoxCollider>().size = glm::vec3(0.5f);
    return chair;
  }
  void handOver(GameObject& model) {
    ASSERT_TRUE(host_->app().myArApi->PrepareNewObjectToThrowItToArScene(model).ok());
  }
  // The cast is to a reference, so a backend other than the simulated one throws std::bad_cast
  // instead of leaving the camera where it was. Negative pitch looks down.
  void aimCamera(float yawDegrees, float pitchDegrees) {
    dynamic_cast<SimulatedArBackend&>(scene().ar())
        .setCameraPose(kCameraAt, yawDegrees, pitchDegrees);
  }

  GameObject& session() { return host_->app().myArApi->artp->gameObject(); }
  GameObject& reticle() { return object("PlacementReticle"); }
  // Takes the parents into account, so false can also mean that a parent is switched off; a test
  // that asks about the reticle itself reads activeSelf().
  bool reticleShown() { return reticle().activeInHierarchy(); }
  GameObject& holder() { return *host_->app().myArApi->ArSceneHolder; }
  ObjectSelectAndMove& selection() { return *host_->app().selection; }

  // Where the placement's hit test meets a plane from `screenPoint` with this frame's camera.
  glm::vec3 hitAt(glm::vec2 screenPoint) {
    std::vector<ArRaycastHit> hits;
    EXPECT_TRUE(session().getComponent<ArRaycastManager>()->Raycast(screenPoint, hits));
    // A miss gives a point far from the room, so front() is not called on an empty list and later
    // checks for closeness fail too.
    return hits.empty() ? glm::vec3(-100.0f) : hits.front().pose.position;
  }
  float distanceToReticle(glm::vec3 point) {
    return glm::distance(reticle().transform().position(), point);
  }
};

TEST_F(PlacementReticleTest, LiesOnTheFloorUnderTheMiddleFollowsTheCameraAndMarksWhereATapPlaces) {
  launchInRoom();
  handOver(makeTemplate("Chair"));
  frames(1);
  ASSERT_TRUE(reticleShown());
  EXPECT_LT(distanceToReticle(kMiddleOnFloor), kMillimetre);
  const glm::vec3 up = reticle().transform().up();
  // Being within 1e-4 of 1 allows a tilt of about 0.8 degrees, since cos 0.8° is 0.9999.
  EXPECT_NEAR(glm::dot(up, glm::vec3(0.0f, 1.0f, 0.0f)), 1.0f, 1e-4f) << "lies on the floor";

  // Each frame it goes where the middle of the view now meets the floor.
  const struct { float yaw, pitch; } aims[] = {{30.0f, -40.0f}, {-20.0f, -30.0f}, {0.0f, -45.0f}};
  for (const auto& aim : aims) {
    aimCamera(aim.yaw, aim.pitch);
    frames(1);
    ASSERT_TRUE(reticleShown()) << "yaw " << aim.yaw;
    EXPECT_LT(distanceToReticle(hitAt(kMiddle)), kMillimetre) << "yaw " << aim.yaw;
  }
  // Relies on the last entry of aims: at 45 degrees down the ray lands as far ahead as the camera
  // is high.
  EXPECT_LT(distanceToReticle({0.0f, 0.0f, 1.4f}), 0.01f) << "it moved with the camera";

  // A tap in the middle, once the placement's short wait is over, puts the model where the
  // reticle was, and the reticle goes.
  frames(20);
  const glm::vec3 marked = reticle().transform().position();
  scene().input().touchDown(0, kMiddle);
  frames(1);
  ASSERT_EQ(holder().childCount(), 1u);
  EXPECT_LT(glm::distance(holder().child(0).transform().position(), marked), kMillimetre);
  EXPECT_FALSE(reticleShown());
  scene().input().touchUp(0);
  frames(5);
  EXPECT_FALSE(reticleShown());
}

TEST_F(PlacementReticleTest, HiddenWheneverATapInTheMiddleWouldPlaceNothing) {
  // Does not use launchInRoom(), because the floor must still be missing when the template is
  // handed over: 30 frames are 0.5 s, 70 frames 1.17 s, and the floor appears at 1.0 s.
  AppLaunch settings = launchSettings();
  SimulatedRoom room;
  room.planes.push_back({"floor", 0.0f, {{-2, 0.3f}, {2, 0.3f}, {2, 4}, {-2, 4}}, 1.0});
  settings.devices.arRoom = room;
  launch(settings);
  ui().SwitchBackAndToAr(false);
  handOver(makeTemplate("Chair"));
  frames(30);
  EXPECT_FALSE(reticleShown()) << "the floor is not found yet";
  frames(40);
  EXPECT_TRUE(reticleShown()) << "the floor is found";

  aimCamera(0.0f, 10.0f);
  frames(1);
  EXPECT_FALSE(reticleShown()) << "looking over the floor";
  aimCamera(0.0f, -35.0f);
  frames(1);
  EXPECT_TRUE(reticleShown());

  // Outside AR mode, and again on the way back.
  ui().SwitchBackAndToAr(false);
  frames(1);
  EXPECT_FALSE(reticleShown()) << "in UI mode";
  EXPECT_FALSE(reticle().activeSelf()) << "it must not flash at its old spot on the way back";
  ui().SwitchBackAndToAr(false);
  frames(1);
  EXPECT_TRUE(reticleShown()) << "back in AR mode";

  // While a model is selected a tap deselects rather than places.
  scene().input().touchDown(0, kMiddle);
  frames(1);
  scene().input().touchUp(0);
  frames(1);
  ASSERT_EQ(holder().childCount(), 1u);
  handOver(makeTemplate("Table"));
  frames(1);
  EXPECT_TRUE(reticleShown()) << "the new template let the old selection go";
  // The Table template is still waiting, so the selection alone hides the reticle.
  selection().SelecteObj(holder().child(0));
  frames(1);
  EXPECT_FALSE(reticleShown()) << "a model is selected";
}

TEST_F(PlacementReticleTest, HiddenWithoutATemplateAndWhenTheTemplateIsDropped) {
  launchInRoom();
  frames(5);
  EXPECT_FALSE(reticleShown()) << "nothing waits";
  handOver(makeTemplate("Chair"));
  frames(1);
  EXPECT_TRUE(reticleShown());
  host_->app().myArApi->artp->dropObjectToInstantiate();
  frames(1);
  EXPECT_FALSE(reticleShown()) << "the template was taken back";
}

TEST_F(PlacementReticleTest, OnTheEditorItFollowsTheMousePointerWhereAClickPlaces) {
  launchInRoom(PlatformFlavour::Editor);
  handOver(makeTemplate("Chair"));
  const glm::vec2 pointer(300.0f, 800.0f);
  scene().input().setMousePosition(pointer);
  frames(30);
  ASSERT_TRUE(reticleShown());
  const glm::vec3 marked = reticle().transform().position();
  EXPECT_LT(glm::distance(marked, hitAt(pointer)), kMillimetre);
  EXPECT_GT(glm::distance(marked, hitAt(kMiddle)), 0.2f) << "not the middle of the screen";

  // Screen y grows upwards, so 1900 looks far above the middle and the ray misses the floor, which
  // ends 4 m ahead.
  scene().input().setMousePosition({540.0f, 1900.0f});
  frames(1);
  EXPECT_FALSE(reticleShown()) << "the pointer is past the floor";

  scene().input().setMousePosition(pointer);
  scene().input().setMouseButton(true);
  frames(1);
  scene().input().setMouseButton(false);
  ASSERT_EQ(holder().childCount(), 1u);
  EXPECT_LT(glm::distance(holder().child(0).transform().position(), marked), kMillimetre);
  EXPECT_FALSE(reticleShown());
}

TEST_F(PlacementReticleTest, TheRingCannotBeHitAndStaysOutOfThePlacedModels) {
  launchInRoom();
  handOver(makeTemplate("Chair"));
  frames(1);
  ASSERT_TRUE(reticleShown());
  GameObject& ring = reticle();
  EXPECT_EQ(ring.getComponent<BoxCollider>(), nullptr);
  EXPECT_EQ(ring.layer(), scene().layers().layerOf("ArPlanes"));
  // ArArticleLayer is a mask with one bit per layer; a zero at the ring's bit leaves its layer out
  // of the selection's layers.
  EXPECT_EQ(selection().ArArticleLayer & (1u << ring.layer()), 0u);
  // The holder's children count as placed models, so a ring below it would be taken for one.
  EXPECT_EQ(holder().childCount(), 0u);
  EXPECT_NE(ring.parent(), &holder());

  const auto* renderer = ring.getComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  EXPECT_FALSE(renderer->castShadows);
  for (const auto& material : renderer->sharedMaterials)
    EXPECT_TRUE(material->unlit) << material->name;
  // About 12 cm across, flat, just above the surface, whatever the distance.
  const Bounds bounds = renderer->worldBounds();
  EXPECT_NEAR(bounds.size().x, 0.12f, 0.02f);
  EXPECT_NEAR(bounds.size().z, 0.12f, 0.02f);
  EXPECT_LT(bounds.size().y, kMillimetre);
  EXPECT_GT(bounds.min.y, 0.0f);
  EXPECT_LT(bounds.max.y, 0.01f);
}

}  // namespace
}  // namespace habitaro
