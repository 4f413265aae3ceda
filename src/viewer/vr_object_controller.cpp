#include "viewer/vr_object_controller.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "platform/scene.h"
#include "platform/tree_walk.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {
namespace {

constexpr const char* kViewerLayer = "VRScene";
// Gesture scales outside (kSmallestGestureScale, kLargestGestureScale) are ignored for a frame.
constexpr float kSmallestGestureScale = 0.3f;
constexpr float kLargestGestureScale = 8.0f;
// The fitting's per-frame exponent is kept within this, so that one frame's factor stays a
// finite, non-zero number whatever the error (exp(-87) is already 0 in float). Realistic errors
// stay far inside it: at 60 frames per second an error of 10^6 world units is an exponent of 17.
constexpr float kLargestFittingExponent = 20.0f;

std::string numberText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

bool finite(const Bounds& box) {
  return std::isfinite(box.min.x) && std::isfinite(box.min.y) && std::isfinite(box.min.z) &&
         std::isfinite(box.max.x) && std::isfinite(box.max.y) && std::isfinite(box.max.z);
}

// The object and the descendants whose own active flags are set all the way down to it.
void encapsulateRenderers(const GameObject& top, Bounds& box) {
  bool first = true;
  walkTree(top, [&](const GameObject& object) {
    if (!first && !object.activeSelf()) return TreeWalk::Skip;
    first = false;
    for (const Renderer* renderer : object.getComponents<Renderer>()) {
      const Bounds world = renderer->worldBounds();
      if (!world.empty && finite(world)) box.encapsulate(world);
    }
    return TreeWalk::Descend;
  });
}

}  // namespace

void VRObjectController::awake() {
  resetVrScene();
}

void VRObjectController::remapRefs(const EntityRemap& remap) {
  camera.remap(remap);
  ArCamera.remap(remap);
  studio.remap(remap);
}

void VRObjectController::warnOnce(bool& warned, const char* text) {
  if (warned) return;
  warned = true;
  scene().log().warning(text);
}

void VRObjectController::resetVrScene(Ref<GameObject> g) {
  GameObject& root = gameObject();
  if (g) {
    while (root.childCount() > 0) {
      scene().log().info("childs:" + std::to_string(root.childCount()));
      scene().destroyImmediate(root.child(0));
      if (scene().input().key(Key::A)) break;
    }
  }
  // A template that was itself below the root went with the old content.
  if (g) {
    GameObject& copy = scene().instantiate(*g, nullptr, false);
    copy.transform().setLocalPosition(glm::vec3(0.0f));
    copy.transform().setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    copy.setParent(&root, true);
    copy.setActive(true);
    const int layer = scene().layers().layerOf(kViewerLayer);
    if (layer >= 0) {
      SetLayerRecursively(copy, layer);
    } else {
      scene().log().warning("VRObjectController: no layer is named \"VRScene\"");
    }
  }
  activateCenteringScaling = true;
  root.transform().setLocalScale(glm::vec3(1.0f));
}

void VRObjectController::clearVrScene() {
  GameObject& root = gameObject();
  while (root.childCount() > 0)
    scene().destroyImmediate(root.child(0));
}

void VRObjectController::ActivateVrScene() {
  showViewer(true);
}

void VRObjectController::DeActivateVrScene() {
  showViewer(false);
}

void VRObjectController::showViewer(bool on) {
  if (camera) {
    camera->setEnabled(on);
  } else {
    scene().log().warning("VRObjectController: no camera wired");
  }
  if (ArCamera) ArCamera->setEnabled(!on);
  if (studio) studio->setActive(on);
}

void VRObjectController::update() {
  // 1. Bounds and their centre, before anything moves this frame.
  updateBoundsAndMeshCenter();
  // 2. The root's scale back within its limits.
  LimitTheScaling();
  // 3. Nothing to show: nothing to fit, centre or turn.
  GameObject& root = gameObject();
  if (root.childCount() == 0 || !root.child(0).activeSelf()) return;
  // 4. Fitting, while it runs.
  if (activateCenteringScaling) setMeshToViewScale();
  // 5. Centering.
  setMeshCenterToPosition(glm::vec3(0.0f));
  // 6. Input: two fingers do nothing here (they belong to other gestures).
  if (scene().input().touchCount() == 2) {
    scene().log().info("2 fingers");
  } else if (scene().platform() == PlatformFlavour::Editor) {
    EditorTouch();
  } else {
    MobileTouch();
  }
  // 7. This frame's movement is used up.
  mouseDelta = glm::vec3(0.0f);
}

void VRObjectController::updateBoundsAndMeshCenter() {
  bounds = GetBoundsForObject(gameObject());
  MeshCenter = bounds.center();
}

void VRObjectController::LimitTheScaling() {
  Transform& transform = gameObject().transform();
  float s = transform.localScale().x;
  if (MaxScale > 0.0f) {
    s = std::min(MaxScale, s);
  } else {
    warnOnce(warnedNoMaxScale_, "VRObjectController: MaxScale is not set; no upper scale limit");
  }
  s = std::max(MinScale, s);
  transform.setLocalScale(glm::vec3(s));
}

void VRObjectController::setMeshToViewScale() {
  if (!camera) {
    warnOnce(warnedNoCamera_, "VRObjectController: no camera wired; the model is not fitted");
    return;
  }
  GameObject& root = gameObject();
  if (root.childCount() == 0) return;
  // 1. The radius of the sphere around the box.
  const float r = glm::length(bounds.max - bounds.center());
  // A model without any extent (no renderer yet) gives nothing to fit against.
  if (!(r > 0.0f) || !std::isfinite(r)) return;
  // 2. Half angles of the view.
  const Rect view = camera->viewport();
  const float a =
      camera->aspectFor(static_cast<int>(view.width()), static_cast<int>(view.height()));
  const float v = glm::radians(camera->fieldOfView) * 0.5f;
  const float h = std::atan(a * std::tan(v));
  // 3. The distance at which the sphere fits both across and up.
  const float D = std::max(r * marginPercentage / std::tan(h), r * marginPercentage / std::tan(v));
  // 4. The distance it is at.
  const float d = glm::distance(bounds.center(), camera->gameObject().transform().position());
  // 5. Grow when too far for its size, shrink when too near.
  const float exponent =
      std::clamp((d - D) * centeringScalingFactor * static_cast<float>(scene().time().deltaTime),
                 -kLargestFittingExponent, kLargestFittingExponent);
  const float k = std::exp(exponent);
  // 6. Scale the copy until the fit distance is within range.
  if (std::abs(D - d) > centeringScalingRange) {
    Transform& copy = root.child(0).transform();
    copy.setLocalScale(copy.localScale() * k);
    scene().log().info("Scaling:" + numberText(D) + ":----:" + numberText(d));
  } else {
    scene().log().info("Scaling finished");
    activateCenteringScaling = false;
  }
}

void VRObjectController::setMeshCenterToPosition(glm::vec3 pos) {
  const glm::vec3 step = (pos - MeshCenter) * translationSmoothness;
  Transform& transform = gameObject().transform();
  transform.setPosition(transform.position() + step);
  MeshCenter += step;
}

void VRObjectController::MobileTouch() {
  const Input& input = scene().input();
  if (input.touchCount() == 0) return;
  const Touch& touch = input.touch(0);
  const glm::vec3 position(touch.position, 0.0f);
  switch (touch.phase) {
    case TouchPhase::Began:
      mouseInitial = position;
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      mouseDelta += position - mouseInitial;
      mouseInitial = position;
      break;
    case TouchPhase::Ended:
    case TouchPhase::Canceled:
      ScalingOrRotating = 0;
      break;
  }
  applyGesture();
}

void VRObjectController::EditorTouch() {
  const Input& input = scene().input();
  const glm::vec3 position(input.mousePosition(), 0.0f);
  if (input.mouseButtonDown()) mouseInitial = position;
  if (input.mouseButton()) {
    mouseDelta += position - mouseInitial;
    mouseInitial = position;
  }
  if (input.mouseButtonUp()) ScalingOrRotating = 0;
  applyGesture();
}

void VRObjectController::applyGesture() {
  // 5. The first clear movement chooses the mode; horizontal wins when both are clear.
  if (ScalingOrRotating == 0) {
    if (std::abs(mouseDelta.y) > InitialSensitivity) ScalingOrRotating = 2;
    if (std::abs(mouseDelta.x) > InitialSensitivity) ScalingOrRotating = 1;
  }
  const float dt = static_cast<float>(scene().time().deltaTime);
  Transform& transform = gameObject().transform();
  if (ScalingOrRotating == 1) {
    // 6. Turn about the vertical axis through the model's centre.
    const float direction = mouseDelta.x < 0.0f ? -1.0f : 1.0f;
    const float degrees = dt * rotationDegree * std::abs(mouseDelta.x);
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(0, direction, 0));
    transform.setPosition(MeshCenter + turn * (transform.position() - MeshCenter));
    transform.setRotation(glm::normalize(turn * transform.rotation()));
  } else if (ScalingOrRotating == 2) {
    // 7. Scale, unless that leaves the gesture's bounds.
    const float k = std::exp(mouseDelta.y * scaleDegree * dt);
    const float scaled = transform.localScale().x * k;
    if (scaled > kSmallestGestureScale && scaled < kLargestGestureScale) {
      transform.setLocalScale(transform.localScale() * k);
    }
  }
}

Bounds VRObjectController::modelBoundsOf(const GameObject& obj) {
  Bounds box;
  encapsulateRenderers(obj, box);
  return box;
}

Bounds VRObjectController::GetBoundsForObject(const GameObject& obj) {
  Bounds box = Bounds::fromCenterSize(glm::vec3(0.0f), glm::vec3(0.0f));
  encapsulateRenderers(obj, box);
  return box;
}

void VRObjectController::SetLayerRecursively(GameObject& obj, int newLayer) {
  obj.setLayerRecursively(newLayer);
}

}  // namespace habitaro
