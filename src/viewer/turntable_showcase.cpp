#include "viewer/turntable_showcase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/atomic_file.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/gltf/gltf_import.h"
#include "platform/scene.h"
#include "platform/tree_walk.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh.h"
#include "platform/world/mesh_renderer.h"

namespace habitaro {
namespace {

// More than any furniture bundle of ours; a file beyond it is not ours.
constexpr std::size_t kLargestBundle = std::size_t{64} << 20;

// The box around the meshes of `object` and everything under it, active or not, in the
// coordinates of `space`.
void collectBounds(const GameObject& top, const glm::mat4& toSpace, Bounds& box) {
  walkTree(top, [&](const GameObject& object) {
    for (const Renderer* renderer : object.getComponents<Renderer>()) {
      if (renderer->mesh) {
        box.encapsulate(
            transformBounds(renderer->localBounds(), toSpace * object.transform().localToWorld()));
      }
    }
    return TreeWalk::Descend;
  });
}

Bounds boundsIn(const GameObject& object, const GameObject& space) {
  Bounds box;
  collectBounds(object, space.transform().worldToLocal(), box);
  return box;
}

// A rotation looking along `forward` with the world's up above.
glm::quat lookRotation(glm::vec3 forward) {
  forward = glm::normalize(forward);
  const glm::vec3 right = glm::normalize(glm::cross(glm::vec3(0, 1, 0), forward));
  const glm::vec3 up = glm::cross(forward, right);
  return glm::quat_cast(glm::mat3(right, up, forward));
}

}  // namespace

void TurntableShowcase::start() {
  startRoutine(loadFurniture());
}

Routine TurntableShowcase::loadFurniture() {
  std::string error;
  std::optional<std::vector<std::uint8_t>> bytes =
      furnitureBundle.empty() ? std::nullopt
                              : readWholeFile(furnitureBundle, kLargestBundle, &error);
  Result<std::shared_ptr<AssetBundle>> bundle =
      bytes ? AssetBundle::open(std::move(*bytes))
            : Result<std::shared_ptr<AssetBundle>>(Error{error});
  if (!bundle && !furnitureBundle.empty()) {
    scene().log().warning("Turntable: no furniture from the bundle " + furnitureBundle.string() +
                          ": " + bundle.error());
  } else if (bundle) {
    for (const BundleAsset& asset : bundle.value()->assets()) {
      if (asset.kind == BundleAssetKind::Prefab) co_await loadModel(bundle.value(), asset.name);
    }
    bundle.value()->release();
  }
  loaded_ = true;
}

Routine TurntableShowcase::loadModel(std::shared_ptr<AssetBundle> bundle, std::string name) {
  Result<std::vector<std::uint8_t>> bytes = bundle->readAsset(name);
  if (!bytes) {
    scene().log().warning("Turntable: " + name + ": " + bytes.error());
    co_return;
  }
  auto import = std::make_shared<GltfImport>(scene());
  co_await import->load(std::move(bytes.value()));
  if (import->state() != GltfImport::State::Loaded) {
    scene().log().warning("Turntable: " + name + ": " + import->error());
    co_return;
  }
  if (!TurntableRoot) co_return;
  std::string modelName = name;
  if (modelName.ends_with(".prefab")) modelName.resize(modelName.size() - 7);
  Ref<GameObject> model = scene().createObject(modelName, TurntableRoot.get());
  model->setLayer(TurntableRoot->layer());  // the built objects take it from here
  model->setActive(false);
  co_await import->instantiateMainScene(*model);
  import->dispose();
  if (!model) co_return;
  const Bounds box = boundsIn(*model, *model);
  auto& collider = model->addComponent<BoxCollider>();
  collider.center = box.center();
  collider.size = box.size();
}

void TurntableShowcase::lateUpdate() {
  const bool shown = loaded_ && image && image->gameObject().activeInHierarchy();
  if (TurntableRoot && TurntableRoot->activeSelf() != shown) TurntableRoot->setActive(shown);
  const bool drawing = shown && TurntableCamera && fitTarget();
  if (TurntableCamera) TurntableCamera->setEnabled(drawing);
  if (image) image->setEnabled(drawing);
  if (!drawing || !TurntableRoot) return;
  for (std::size_t i = 0; i < TurntableRoot->childCount(); ++i) {
    GameObject& model = TurntableRoot->child(i);
    if (!model.activeSelf()) continue;
    const float aspect = static_cast<float>(TurntableCamera->targetTexture->width()) /
                         static_cast<float>(TurntableCamera->targetTexture->height());
    if (framed_.get() != &model || framedAspect_ != aspect) {
      frame(model);
      framed_ = &model;
      framedAspect_ = aspect;
    }
    break;
  }
}

bool TurntableShowcase::fitTarget() {
  const Rect onScreen = image->screenRect();
  glm::vec2 size = onScreen.max - onScreen.min;
  if (size.x < 1.0f || size.y < 1.0f) return false;
  size *= std::min(1.0f, static_cast<float>(largestSide) / std::max(size.x, size.y));
  const int width = std::max(1, static_cast<int>(std::lround(size.x)));
  const int height = std::max(1, static_cast<int>(std::lround(size.y)));
  const std::shared_ptr<RenderTexture>& current = TurntableCamera->targetTexture;
  if (!current || current->width() != width || current->height() != height) {
    TurntableCamera->targetTexture = std::make_shared<RenderTexture>(width, height);
    image->texture = TurntableCamera->targetTexture->asTexture();
  }
  return true;
}

void TurntableShowcase::frame(const GameObject& model) {
  // The cylinder the model sweeps as the root turns about its up axis.
  const Bounds box = boundsIn(model, *TurntableRoot);
  if (box.empty) return;
  float radius = 0.0f;
  for (const float x : {box.min.x, box.max.x}) {
    for (const float z : {box.min.z, box.max.z})
      radius = std::max(radius, std::hypot(x, z));
  }
  // The 3D pass's contact shadow spreads past the model's footprint (the box around it as it
  // stands, up to the cylinder's radius), to about this far before it fades out: it stays in the
  // picture too, so that no edge of the picture cuts it.
  const float shadowRadius = 0.85f * (radius / 0.7f + 0.05f * (box.max.y - box.min.y));
  std::vector<glm::vec3> rim;
  constexpr int kSteps = 32;
  for (int i = 0; i < kSteps; ++i) {
    const float a = 6.28318531f * static_cast<float>(i) / kSteps;
    const glm::vec3 around(std::sin(a), 0.0f, std::cos(a));
    for (const auto& [y, r] : {std::pair{box.min.y, shadowRadius}, std::pair{box.max.y, radius}})
      rim.push_back(TurntableRoot->transform().transformPoint(around * r + glm::vec3(0, y, 0)));
  }

  Camera& camera = *TurntableCamera;
  const float aspect = static_cast<float>(camera.targetTexture->width()) /
                       static_cast<float>(camera.targetTexture->height());
  const float tanHalf = std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  const float pitch = glm::radians(pitchDegrees);
  // From the front (+z) and above, looking back and down at the middle of the model.
  const glm::vec3 forward(0.0f, -std::sin(pitch), -std::cos(pitch));
  glm::vec3 target = TurntableRoot->transform().transformPoint(
      glm::vec3(0.0f, (box.min.y + box.max.y) * 0.5f, 0.0f));
  float distance = 2.0f * std::max(radius, box.max.y - box.min.y) / tanHalf;
  Transform& transform = camera.gameObject().transform();
  transform.setRotation(lookRotation(forward));
  const glm::vec3 right = transform.right();
  const glm::vec3 up = transform.up();
  // Each round measures the picture the rim makes from here, then moves the camera so that it
  // fills `fill` of the picture and sits in its middle; a few rounds settle it.
  for (int round = 0; round < 8; ++round) {
    const glm::vec3 eye = target - forward * distance;
    glm::vec2 low(1e9f), high(-1e9f);
    for (const glm::vec3& point : rim) {
      const glm::vec3 fromEye = point - eye;
      // The camera stands outside the cylinder from the first round on; the floor keeps a
      // point that lies in its plane from dividing by nothing.
      const float depth = std::max(glm::dot(fromEye, forward), 1e-3f);
      const glm::vec2 ndc(glm::dot(fromEye, right) / (depth * tanHalf * aspect),
                          glm::dot(fromEye, up) / (depth * tanHalf));
      low = glm::min(low, ndc);
      high = glm::max(high, ndc);
    }
    const glm::vec2 middle = (low + high) * 0.5f;
    const glm::vec2 halfSpan = (high - low) * 0.5f;
    target +=
        up * (middle.y * distance * tanHalf) + right * (middle.x * distance * tanHalf * aspect);
    distance *= std::max(halfSpan.x, halfSpan.y) / fill;
  }
  transform.setPosition(target - forward * distance);
  camera.farPlane = distance + 4.0f * std::max(radius, box.max.y - box.min.y) + 1.0f;
  camera.nearPlane = std::max(0.05f, distance - 2.0f * std::max(radius, box.max.y) - 1.0f);
}

void TurntableShowcase::remapRefs(const EntityRemap& remap) {
  TurntableRoot.remap(remap);
  TurntableCamera.remap(remap);
  image.remap(remap);
  framed_.remap(remap);
}

}  // namespace habitaro
