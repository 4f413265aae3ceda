#include "scene/viewer_objects.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include <glm/gtc/quaternion.hpp>

#include "platform/world/material.h"
#include "platform/world/mesh.h"
#include "platform/world/mesh_renderer.h"
#include "scene/content_objects.h"
#include "scene/unlit_material.h"
#include "viewer/studio_floor.h"
#include "viewer/viewer_framing.h"

namespace habitaro {
namespace {

// The sweep's profile, in units of the camera distance, in the set's own coordinates (its floor
// at y = 0, the model standing at the origin, the camera on the -z side; the set is turned to
// face the camera): flat floor from
// kFloorNear to kCurveStart, a quarter circle of kCurveRadius up into a wall that rises to
// kWallTop, kHalfWidth to either side.
constexpr float kFloorNear = -1.4f;
constexpr float kCurveStart = 0.7f;
constexpr float kCurveRadius = 0.7f;
constexpr float kWallTop = 3.0f;
constexpr float kHalfWidth = 3.0f;
constexpr int kColumns = 24;
constexpr int kCurveSteps = 12;

// Linear colours of the sweep: a pale warm floor that is brightest under the model, rising into
// a wall that darkens softly towards the top, as a studio's light pool falls off. The camera
// clears to the wall's top colour (in display values) so that nothing else ever shows.
constexpr glm::vec3 kFloorColor{0.70f, 0.69f, 0.67f};
constexpr glm::vec3 kPoolColor{0.80f, 0.79f, 0.77f};
constexpr glm::vec3 kWallTopColor{0.42f, 0.42f, 0.42f};
constexpr Color kClearColor{0.68f, 0.68f, 0.68f, 1.0f};

struct ProfilePoint {
  float z;
  float y;
  glm::vec3 normal;
  float along;  // 0 at the floor's near edge, growing with the distance along the profile
};

std::vector<ProfilePoint> sweepProfile() {
  std::vector<ProfilePoint> profile;
  const glm::vec3 up(0, 1, 0);
  profile.push_back({kFloorNear, 0.0f, up, 0.0f});
  profile.push_back({-0.3f, 0.0f, up, -0.3f - kFloorNear});
  profile.push_back({kCurveStart * 0.5f, 0.0f, up, kCurveStart * 0.5f - kFloorNear});
  const float curveBegins = kCurveStart - kFloorNear;
  for (int step = 0; step <= kCurveSteps; ++step) {
    const float angle = static_cast<float>(step) / kCurveSteps * std::numbers::pi_v<float> * 0.5f;
    const float z = kCurveStart + kCurveRadius * std::sin(angle);
    const float y = kCurveRadius * (1.0f - std::cos(angle));
    profile.push_back({z, y, glm::vec3(0, std::cos(angle), -std::sin(angle)),
                       curveBegins + kCurveRadius * angle});
  }
  const float wallBegins = curveBegins + kCurveRadius * std::numbers::pi_v<float> * 0.5f;
  for (const float y : {1.4f, 2.2f, kWallTop}) {
    profile.push_back(
        {kCurveStart + kCurveRadius, y, glm::vec3(0, 0, -1), wallBegins + (y - kCurveRadius)});
  }
  return profile;
}

glm::vec3 sweepColor(const ProfilePoint& point, float x) {
  // Brightest at the foot of the curve behind the model, falling off to the sides and upwards.
  const float poolCentre = kCurveStart - kFloorNear;
  const float fromPool = std::hypot((point.along - poolCentre) / 1.6f, x / 1.8f);
  const float pool = std::exp(-fromPool * fromPool);
  const float wallBegins = kCurveStart - kFloorNear + kCurveRadius;
  const float height =
      std::clamp((point.along - wallBegins) / (kWallTop - kCurveRadius), 0.0f, 1.0f);
  const glm::vec3 base = glm::mix(kFloorColor, kWallTopColor, std::sqrt(height));
  return glm::mix(base, kPoolColor, pool);
}

std::shared_ptr<Mesh> sweepMesh(float unit) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = "studio sweep";
  const std::vector<ProfilePoint> profile = sweepProfile();
  for (const ProfilePoint& point : profile) {
    for (int column = 0; column <= kColumns; ++column) {
      const float x = (static_cast<float>(column) / kColumns * 2.0f - 1.0f) * kHalfWidth;
      mesh->positions.emplace_back(x * unit, point.y * unit, point.z * unit);
      mesh->normals.push_back(point.normal);
      mesh->colors.emplace_back(sweepColor(point, x), 1.0f);
      mesh->texCoords0.emplace_back(static_cast<float>(column) / kColumns, point.along);
    }
  }
  const auto stride = static_cast<std::uint32_t>(kColumns + 1);
  for (std::uint32_t row = 0; row + 1 < profile.size(); ++row) {
    for (std::uint32_t column = 0; column < static_cast<std::uint32_t>(kColumns); ++column) {
      const std::uint32_t a = row * stride + column;
      const std::uint32_t b = a + stride;
      // Front faces towards the camera, counter-clockwise as seen from above and in front.
      mesh->indices.insert(mesh->indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  mesh->measureVertices();
  mesh->subMeshes.push_back(
      {MeshTopology::Triangles, 0, static_cast<std::uint32_t>(mesh->indices.size())});
  return mesh;
}

std::shared_ptr<Material> sweepMaterial() {
  // Unlit: the sweep's light is painted in its vertex colours, so it looks the same whatever
  // the studio's reflections would make of a huge plane.
  return makeUnlitMaterial("studio sweep");
}

Camera& buildViewerCamera(Scene& scene) {
  GameObject& object = scene.createObject("ViewerCamera");
  object.setLayer(kVrSceneLayer);
  const float pitch = glm::radians(kViewerCameraPitch);
  const float azimuth = glm::radians(kViewerCameraAzimuth);
  const glm::vec3 eye =
      kViewerCameraDistance * glm::vec3(std::sin(azimuth) * std::cos(pitch), std::sin(pitch),
                                        std::cos(azimuth) * std::cos(pitch));
  object.transform().setLocalPosition(eye);
  // Looking at the origin along the camera's +z, up +y.
  const glm::vec3 forward = glm::normalize(-eye);
  const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), forward));
  const glm::vec3 up = glm::cross(forward, right);
  object.transform().setLocalRotation(glm::quat_cast(glm::mat3(right, up, forward)));
  auto& camera = object.addComponent<Camera>();
  camera.fieldOfView = kViewerFieldOfView;
  // The fitted model lies within about a third of the distance of the origin; twice its fitted
  // size (MaxScale) still stays beyond the near plane.
  camera.nearPlane = kViewerCameraDistance * 0.05f;
  camera.farPlane = kViewerCameraDistance * 4.0f;
  camera.cullingMask = 1u << kVrSceneLayer;
  camera.screenFit = ScreenFit::PortraitColumn;
  camera.clear = Camera::Clear::Color;
  camera.clearColor = kClearColor;
  camera.setEnabled(false);
  auto& framing = object.addComponent<ViewerFraming>();
  framing.homePosition = eye;
  framing.margin = kViewerFootMargin;
  return camera;
}

GameObject& buildStudio(Scene& scene, GameObject& viewerRoot) {
  GameObject& studio = scene.createObject("ViewerStudio");
  studio.setLayer(kVrSceneLayer);
  studio.addComponent<StudioFloor>().modelRoot = viewerRoot;
  // The sweep is made with the camera on its -z side: turned to face the camera.
  studio.transform().setLocalRotation(
      glm::angleAxis(glm::radians(kViewerCameraAzimuth + 180.0f), glm::vec3(0, 1, 0)));
  GameObject& sweep = scene.createObject("Sweep", &studio);
  sweep.setLayer(kVrSceneLayer);
  auto& renderer = sweep.addComponent<MeshRenderer>();
  renderer.mesh = sweepMesh(kViewerCameraDistance);
  renderer.sharedMaterials = {sweepMaterial()};
  renderer.castShadows = false;
  studio.setActive(false);
  return studio;
}

}  // namespace

VRObjectController& buildViewerObjects(Scene& scene, GameObject& viewerRoot) {
  auto& controller = viewerRoot.addComponent<VRObjectController>();
  Camera& camera = buildViewerCamera(scene);
  camera.gameObject().getComponent<ViewerFraming>()->modelRoot = viewerRoot;
  controller.camera = camera;
  controller.studio = buildStudio(scene, viewerRoot);
  controller.rotationDegree = kViewerRotationDegree;
  controller.scaleDegree = kViewerScaleDegree;
  controller.MinScale = kViewerMinScale;
  controller.MaxScale = kViewerMaxScale;
  controller.marginPercentage = kViewerMargin;
  return controller;
}

}  // namespace habitaro
