#include <gtest/gtest.h>

#include <cmath>

#include "platform/ar/ar_plane_manager.h"
#include "platform/ar/ar_plane_shape.h"
#include "platform/ar/ar_raycast_manager.h"
#include "platform/ar/ar_session.h"
#include "platform/ar/simulated_ar_backend.h"
#include "platform/ar/simulated_camera_controls.h"
#include "platform/scene.h"

namespace habitaro {
namespace {

// A floor found after 0.5 s and a table top after 2 s, the camera as the built-in room has it.
SimulatedRoom twoPlaneRoom() {
  SimulatedRoom room;
  room.planes.push_back({"floor", 0.0f, {{-2, 0.5f}, {2, 0.5f}, {2, 5}, {-2, 5}}, 0.5});
  room.planes.push_back(
      {"table", 0.74f, {{0.6f, 1.6f}, {1.4f, 1.6f}, {1.4f, 2.4f}, {0.6f, 2.4f}}, 2.0});
  return room;
}

std::vector<std::string> namesOf(const std::vector<ArPlane>& planes) {
  std::vector<std::string> names;
  for (const ArPlane& plane : planes)
    names.push_back(plane.name);
  return names;
}

TEST(SimulatedArBackendTest, PlanesAreFoundOnceTheirActiveTimeHasPassed) {
  SimulatedArBackend ar(twoPlaneRoom());
  EXPECT_TRUE(ar.planes().empty());
  ar.advance(0.49);
  EXPECT_TRUE(ar.planes().empty());
  ar.advance(0.01);
  EXPECT_EQ(namesOf(ar.planes()), std::vector<std::string>{"floor"});
  ar.advance(1.49);
  EXPECT_EQ(ar.planes().size(), 1u);
  ar.advance(0.02);
  EXPECT_EQ(namesOf(ar.planes()), (std::vector<std::string>{"floor", "table"}));
  EXPECT_NEAR(ar.activeSeconds(), 2.01, 1e-9);

  // The table as a trackable: centred on its outline, the corners around that centre.
  const ArPlane& table = ar.planes()[1];
  EXPECT_EQ(table.trackableId, 2u);
  EXPECT_NEAR(glm::distance(table.centerPose.position, glm::vec3(1.0f, 0.74f, 2.0f)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(table.extents, glm::vec2(0.8f, 0.8f)), 0.0f, 1e-6f);
  EXPECT_NEAR(glm::distance(table.boundary[0], glm::vec2(-0.4f, -0.4f)), 0.0f, 1e-6f);
  EXPECT_EQ(table.alignment, PlaneAlignment::HorizontalUp);
}

TEST(SimulatedArBackendTest, RaycastsReachOnlyDetectedPlanes) {
  SimulatedArBackend ar(twoPlaneRoom());
  const Ray down{{1.0f, 2.0f, 2.0f}, {0.0f, -1.0f, 0.0f}};
  std::vector<ArRaycastHit> hits;
  EXPECT_FALSE(ar.raycast(down, hits));
  ar.advance(0.5);
  ASSERT_TRUE(ar.raycast(down, hits));
  EXPECT_EQ(hits.size(), 1u);
  ar.advance(1.5);
  ASSERT_TRUE(ar.raycast(down, hits));
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_NEAR(hits[0].pose.position.y, 0.74f, 1e-6f);
}

TEST(SimulatedArBackendTest, TheCameraLooksWhereYawAndPitchSay) {
  SimulatedArBackend ar(twoPlaneRoom());
  struct Case {
    float yaw;
    float pitch;
    glm::vec3 forward;
  };
  const float down35 = glm::radians(35.0f);
  const std::vector<Case> cases = {
      {0.0f, 0.0f, {0, 0, 1}},
      {90.0f, 0.0f, {1, 0, 0}},
      {-90.0f, 0.0f, {-1, 0, 0}},
      {0.0f, -35.0f, {0, -std::sin(down35), std::cos(down35)}},
      {90.0f, -35.0f, {std::cos(down35), -std::sin(down35), 0}},
      // Straight down is held just short of the pole, where the heading would be lost.
      {0.0f, -120.0f, {0, -std::sin(glm::radians(89.0f)), std::cos(glm::radians(89.0f))}},
  };
  for (const Case& test : cases) {
    ar.setCameraPose({1, 2, 3}, test.yaw, test.pitch);
    const ArCameraFrame frame = ar.cameraFrame();
    EXPECT_EQ(frame.pose.position, glm::vec3(1, 2, 3));
    const glm::vec3 forward = frame.pose.rotation * glm::vec3(0, 0, 1);
    EXPECT_NEAR(glm::distance(forward, test.forward), 0.0f, 1e-5f)
        << "yaw " << test.yaw << " pitch " << test.pitch;
    // No roll: the camera's right stays level.
    EXPECT_NEAR((frame.pose.rotation * glm::vec3(1, 0, 0)).y, 0.0f, 1e-5f);
  }
  EXPECT_FLOAT_EQ(ar.cameraPitch(), -89.0f);
}

// Records what the manager handed to a plane visual.
class RecordingPlaneShape : public ArPlaneShape {
 public:
  void setPlane(const ArPlane& plane) override {
    shaped.push_back(plane.name);
    corners = plane.boundary.size();
  }
  std::vector<std::string> shaped;
  std::size_t corners = 0;
};

// The session object as the app builds it: session, plane manager, raycast manager, with the
// camera on an origin below it and an inactive prefab.
struct SessionFixture {
  Scene scene;
  SimulatedArBackend* ar = nullptr;
  GameObject* session = nullptr;
  GameObject* trackables = nullptr;
  Camera* camera = nullptr;
  ArPlaneManager* planes = nullptr;
  ArRaycastManager* raycasts = nullptr;

  SessionFixture() {
    auto backend = std::make_unique<SimulatedArBackend>(twoPlaneRoom());
    ar = backend.get();
    scene.setAr(std::move(backend));
    scene.screen().width = 1080;
    scene.screen().height = 1920;
    session = &scene.createObject("ArSessionObject");
    GameObject& origin = scene.createObject("Origin", session);
    trackables = &scene.createObject("Trackables", &origin);
    camera = &scene.createObject("ArCamera", &origin).addComponent<Camera>();
    camera->fieldOfView = 45.0f;
    GameObject& prefab = scene.createObject("PlanePrefab", session);
    prefab.setActive(false);
    scene.createObject("Dots", &prefab).addComponent<RecordingPlaneShape>();
    session->addComponent<ArSession>().camera = camera;
    planes = &session->addComponent<ArPlaneManager>();
    planes->planePrefab = prefab;
    planes->trackablesParent = trackables;
    raycasts = &session->addComponent<ArRaycastManager>();
    raycasts->camera = camera;
  }

  // Frames of `delta` seconds until `seconds` have passed.
  void run(double seconds, double delta = 0.1) {
    static_cast<SteppedClock&>(scene.clock()).setDelta(delta);
    for (double done = 0.0; done < seconds - 1e-9; done += delta)
      scene.runFrame();
  }
};

TEST(ArSessionTest, TheCameraFollowsTheDeviceAndTimeRunsOnlyWhileActive) {
  SessionFixture fixture;
  fixture.ar->setCameraPose({0.5f, 1.4f, 0.0f}, 90.0f, -35.0f);
  fixture.run(1.0);
  const Transform& camera = fixture.camera->gameObject().transform();
  EXPECT_NEAR(glm::distance(camera.position(), glm::vec3(0.5f, 1.4f, 0.0f)), 0.0f, 1e-5f);
  EXPECT_NEAR(
      glm::distance(camera.forward(), fixture.ar->cameraFrame().pose.rotation * glm::vec3(0, 0, 1)),
      0.0f, 1e-5f);
  // The lens of the simulated camera: 60 degrees upright.
  EXPECT_NEAR(fixture.camera->fieldOfView, 60.0f, 1e-3f);
  const double ran = fixture.ar->activeSeconds();
  EXPECT_GT(ran, 0.8);

  fixture.session->setActive(false);
  fixture.run(1.0);
  EXPECT_DOUBLE_EQ(fixture.ar->activeSeconds(), ran);
  fixture.session->setActive(true);
  fixture.run(0.5);
  EXPECT_NEAR(fixture.ar->activeSeconds(), ran + 0.5, 1e-6);
}

TEST(ArSessionTest, EachDetectedPlaneGetsAShapedVisualAtItsCentre) {
  SessionFixture fixture;
  fixture.run(0.3);
  EXPECT_EQ(fixture.trackables->childCount(), 0u);
  fixture.run(0.4);
  ASSERT_EQ(fixture.trackables->childCount(), 1u);
  fixture.run(2.0);
  ASSERT_EQ(fixture.trackables->childCount(), 2u);

  GameObject& table = fixture.trackables->child(1);
  EXPECT_TRUE(table.activeSelf());
  EXPECT_NEAR(glm::distance(table.transform().position(), glm::vec3(1.0f, 0.74f, 2.0f)), 0.0f,
              1e-5f);
  auto* shape = table.getComponentInChildren<RecordingPlaneShape>();
  ASSERT_NE(shape, nullptr);
  // Shaped once, when found: a plane that does not change is not shaped again every frame.
  EXPECT_EQ(shape->shaped, std::vector<std::string>{"table"});
  EXPECT_EQ(shape->corners, 4u);
  EXPECT_EQ(fixture.planes->visualObjects().size(), 2u);
}

TEST(ArSessionTest, HidingSwitchesTheVisualsAndPlanesFoundLaterFollow) {
  SessionFixture fixture;
  fixture.run(1.0);
  ASSERT_EQ(fixture.trackables->childCount(), 1u);
  fixture.planes->SetTrackablesActive(false);
  EXPECT_FALSE(fixture.planes->trackablesShown());
  EXPECT_FALSE(fixture.trackables->child(0).activeSelf());

  // Detection goes on while hidden; the table's visual arrives hidden.
  fixture.run(1.5);
  ASSERT_EQ(fixture.planes->trackables().size(), 2u);
  ASSERT_EQ(fixture.trackables->childCount(), 2u);
  EXPECT_FALSE(fixture.trackables->child(1).activeSelf());

  fixture.planes->SetTrackablesActive(true);
  for (GameObject* visual : fixture.planes->visualObjects())
    EXPECT_TRUE(visual->activeSelf());
}

TEST(ArSessionTest, AVisualDestroyedFromOutsideIsMadeAgain) {
  SessionFixture fixture;
  fixture.run(1.0);
  fixture.scene.destroyImmediate(fixture.trackables->child(0));
  fixture.run(0.1);
  ASSERT_EQ(fixture.trackables->childCount(), 1u);
  EXPECT_EQ(fixture.planes->visualObjects().size(), 1u);
}

// A phone's session as the test says: its planes grow, merge and leave the list between frames.
class ScriptedArBackend final : public ArBackend {
 public:
  void advance(double) override {}
  TrackingState trackingState() const override { return TrackingState::Tracking; }
  ArCameraFrame cameraFrame() const override { return {}; }
  const std::vector<ArPlane>& planes() const override { return planes_; }
  bool raycast(const Ray&, std::vector<ArRaycastHit>& hits) const override {
    hits.clear();
    return false;
  }

  std::vector<ArPlane> planes_;
};

ArPlane squarePlane(TrackableId id, std::string name, float half) {
  ArPlane plane;
  plane.trackableId = id;
  plane.name = std::move(name);
  plane.extents = glm::vec2(2.0f * half);
  plane.boundary = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  return plane;
}

TEST(ArSessionTest, VisualsFollowPlanesThatGrowMergeAndArriveInAnyOrder) {
  Scene scene;
  auto backend = std::make_unique<ScriptedArBackend>();
  ScriptedArBackend& ar = *backend;
  scene.setAr(std::move(backend));
  GameObject& session = scene.createObject("ArSessionObject");
  GameObject& prefab = scene.createObject("PlanePrefab", &session);
  prefab.setActive(false);
  prefab.addComponent<RecordingPlaneShape>();
  auto& manager = session.addComponent<ArPlaneManager>();
  manager.planePrefab = prefab;
  auto shapesOf = [&](std::size_t visual) {
    return manager.visualObjects().at(visual)->getComponent<RecordingPlaneShape>()->shaped;
  };

  ar.planes_ = {squarePlane(1, "floor", 1.0f), squarePlane(2, "rug", 0.5f),
                squarePlane(3, "table", 0.4f)};
  scene.runFrame();
  ASSERT_EQ(manager.visualObjects().size(), 3u);
  const std::vector<GameObject*> first = manager.visualObjects();

  // The rug merges into the floor, which grows; the table comes first now; a lamp table appears.
  ar.planes_ = {squarePlane(3, "table", 0.4f), squarePlane(1, "floor", 1.5f),
                squarePlane(4, "lamp table", 0.3f)};
  scene.runFrame();
  scene.runFrame();
  const std::vector<GameObject*> now = manager.visualObjects();
  ASSERT_EQ(now.size(), 3u);
  EXPECT_EQ(now[0], first[0]);  // the floor keeps its visual, reshaped once to its new outline
  EXPECT_EQ(shapesOf(0), (std::vector<std::string>{"floor", "floor"}));
  EXPECT_EQ(now[1], first[2]);  // the table's is untouched
  EXPECT_EQ(shapesOf(1), std::vector<std::string>{"table"});
  EXPECT_EQ(now[2]->name(), "Plane lamp table");
  EXPECT_EQ(shapesOf(2), std::vector<std::string>{"lamp table"});
  // The rug's visual is gone from the scene.
  EXPECT_EQ(session.childCount(), 4u);  // the prefab and three visuals
}

TEST(ArSessionTest, TheRaycastManagerHitsThroughTheArCamera) {
  SessionFixture fixture;
  fixture.ar->setCameraPose({0.0f, 1.4f, 0.0f}, 0.0f, -35.0f);
  std::vector<ArRaycastHit> hits;
  fixture.run(0.2);
  // The middle of the screen, before the floor is found: nothing.
  EXPECT_FALSE(fixture.raycasts->Raycast({540.0f, 960.0f}, hits));
  fixture.run(0.5);
  ASSERT_TRUE(fixture.raycasts->Raycast({540.0f, 960.0f}, hits));
  // 1.4 m up looking 35 degrees down meets the floor 1.4 / tan 35 ahead.
  const float ahead = 1.4f / std::tan(glm::radians(35.0f));
  EXPECT_NEAR(glm::distance(hits[0].pose.position, glm::vec3(0.0f, 0.0f, ahead)), 0.0f, 1e-3f);
  // The placed model's front (+z) turns back toward the camera.
  EXPECT_NEAR(glm::distance(hits[0].pose.rotation * glm::vec3(0, 0, 1), glm::vec3(0, 0, -1)), 0.0f,
              1e-4f);

  // Above the horizon there is no plane.
  EXPECT_FALSE(fixture.raycasts->Raycast({540.0f, 1900.0f}, hits));
  EXPECT_TRUE(hits.empty());
}

TEST(SimulatedCameraControlsTest, KeysWalkLevelWhereTheCameraLooksAndTheRightButtonTurnsIt) {
  SessionFixture fixture;
  auto& controls = fixture.camera->gameObject().parent()->addComponent<SimulatedCameraControls>();
  Input& input = fixture.scene.input();
  fixture.ar->setCameraPose({0.0f, 1.4f, 0.0f}, 90.0f, -35.0f);
  // Looking toward +x, W walks along +x and D to the screen's right (+z); the height stays.
  struct Case {
    Key key;
    glm::vec3 step;
  };
  for (const Case test : {Case{Key::W, {1, 0, 0}}, Case{Key::S, {-1, 0, 0}},
                          Case{Key::D, {0, 0, 1}}, Case{Key::A, {0, 0, -1}}}) {
    const glm::vec3 before = fixture.ar->cameraPosition();
    input.setKey(test.key, true);
    fixture.run(0.5, 0.25);
    input.setKey(test.key, false);
    fixture.run(0.25, 0.25);
    EXPECT_NEAR(glm::distance(fixture.ar->cameraPosition() - before, 0.5f * test.step), 0.0f, 1e-4f)
        << static_cast<int>(test.key);
  }
  // Two keys at once walk no faster.
  const glm::vec3 before = fixture.ar->cameraPosition();
  input.setKey(Key::W, true);
  input.setKey(Key::D, true);
  fixture.run(1.0, 0.25);
  input.setKey(Key::W, false);
  input.setKey(Key::D, false);
  fixture.run(0.25, 0.25);
  EXPECT_NEAR(glm::distance(fixture.ar->cameraPosition(), before), 1.0f, 1e-4f);

  // A drag right by a third of the screen's height and up by a ninth: 30 degrees right, 10 up.
  input.setMousePosition({500.0f, 500.0f});
  input.setSecondaryMouseButton(true);
  fixture.run(0.1);
  input.setMousePosition({500.0f + 1920.0f / 3.0f, 500.0f + 1920.0f / 9.0f});
  fixture.run(0.1);
  input.setSecondaryMouseButton(false);
  EXPECT_NEAR(fixture.ar->cameraYaw(), 60.0f, 1e-3f);
  EXPECT_NEAR(fixture.ar->cameraPitch(), -25.0f, 1e-3f);
  // A move without the button turns nothing; and disabled, the keys do nothing.
  input.setMousePosition({100.0f, 100.0f});
  fixture.run(0.2);
  EXPECT_NEAR(fixture.ar->cameraYaw(), 60.0f, 1e-3f);
  controls.setEnabled(false);
  const glm::vec3 still = fixture.ar->cameraPosition();
  input.setKey(Key::W, true);
  fixture.run(0.5);
  EXPECT_EQ(fixture.ar->cameraPosition(), still);
}

// Counts what a phone's SDK session would be told.
class CountingBackend final : public NoArBackend {
 public:
  void resume() override { ++resumes; }
  void pause() override { ++pauses; }
  void advance(double) override { ++advances; }
  int resumes = 0;
  int pauses = 0;
  int advances = 0;
};

TEST(ArSessionTest, TheBackendRunsOnlyBetweenResumeAndPause) {
  Scene scene;
  auto counting = std::make_unique<CountingBackend>();
  CountingBackend& backend = *counting;
  scene.setAr(std::move(counting));
  GameObject& session = scene.createObject("ArSessionObject");
  session.setActive(false);
  auto& component = session.addComponent<ArSession>();
  scene.runFrame();
  EXPECT_EQ(backend.resumes + backend.pauses + backend.advances, 0);
  session.setActive(true);
  scene.runFrame();
  scene.runFrame();
  EXPECT_EQ(backend.resumes, 1);
  EXPECT_EQ(backend.advances, 2);
  session.setActive(false);
  scene.runFrame();
  EXPECT_EQ(backend.pauses, 1);
  EXPECT_EQ(backend.advances, 2);
  session.setActive(true);
  component.setEnabled(false);
  EXPECT_EQ(backend.resumes, 2);
  EXPECT_EQ(backend.pauses, 2);
}

TEST(ArSessionTest, ADeviceWithoutArLeavesTheCameraAndFindsNothing) {
  SessionFixture fixture;
  fixture.scene.setAr(std::make_unique<NoArBackend>());
  fixture.camera->gameObject().transform().setPosition({3, 3, 3});
  fixture.run(1.0);
  EXPECT_EQ(fixture.camera->gameObject().transform().position(), glm::vec3(3, 3, 3));
  EXPECT_FLOAT_EQ(fixture.camera->fieldOfView, 45.0f);
  std::vector<ArRaycastHit> hits(1);
  EXPECT_FALSE(fixture.raycasts->Raycast({540.0f, 100.0f}, hits));
  EXPECT_TRUE(hits.empty());
  EXPECT_EQ(fixture.trackables->childCount(), 0u);
}

}  // namespace
}  // namespace habitaro
