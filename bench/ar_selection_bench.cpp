// The selection's raycast in the room (goal: under 20 us): the whole app's scene with 200 placed
// models below ArSceneHolder in AR mode, each a root with its box collider (as the model loader
// gives every template one) over 8 parts with mesh renderers, standing in a grid of 20 x 10 on
// the floor in front of the AR camera. One iteration is one ray from the AR camera through a
// screen point onto the models' layer, as a press in the room casts it.
//
//   SelectionRaycast      physics raycast against the colliders on the "ArArticlesLayer" layer
//   RendererBoundsPeer    peer: the naive pick, every part's renderer world bounds (its mesh's
//                         box through its world matrix) tested against the ray, nearest kept
//
// Both report the name they hit, and each checks that it is the model under the screen point.

#include <benchmark/benchmark.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "main/app_host.h"
#include "platform/temporary_directory.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh_renderer.h"
#include "platform/world/physics.h"
#include "shell/ui_manager.h"

namespace habitaro {
namespace {

constexpr int kColumns = 20;
constexpr int kRows = 10;
constexpr int kParts = 8;
// The model in the middle of the front row, under the screen point the benchmarks press; the
// rows behind it are on the ray too.
const std::string kTarget = "Model 0 10";

struct RoomWithModels {
  RoomWithModels() {
    AppLaunch launch;
    launch.dataDir = folder.path();
    host = std::make_unique<AppHost>(launch);
    Scene& scene = host->scene();
    scene.runFrame();
    UIManager& shell = *host->app().uiManager;
    shell.ArSessionObject->setActive(true);
    shell.ArSceneObjects->setActive(true);
    mask = scene.layers().maskOf("ArArticlesLayer");

    auto part = std::make_shared<Mesh>();
    part->bounds = Bounds::fromCenterSize(glm::vec3(0.0f), glm::vec3(0.3f, 0.4f, 0.3f));
    GameObject& holder = *host->app().myArApi->ArSceneHolder;
    const int layer = scene.layers().layerOf("ArArticlesLayer");
    for (int row = 0; row < kRows; ++row) {
      for (int column = 0; column < kColumns; ++column) {
        GameObject& model = scene.createObject(
            "Model " + std::to_string(row) + " " + std::to_string(column), &holder);
        model.setLayer(layer);
        model.transform().setPosition(glm::vec3(static_cast<float>(column - kColumns / 2) * 1.2f,
                                                0.0f, 2.0f + static_cast<float>(row) * 1.2f));
        auto& box = model.addComponent<BoxCollider>();
        box.center = glm::vec3(0.0f, 0.4f, 0.0f);
        box.size = glm::vec3(0.6f, 0.8f, 0.6f);
        for (int p = 0; p < kParts; ++p) {
          GameObject& piece = scene.createObject("part " + std::to_string(p), &model);
          piece.setLayer(layer);
          piece.transform().setLocalPosition(glm::vec3(p % 2 ? 0.15f : -0.15f,
                                                       0.2f + 0.4f * static_cast<float>(p / 4),
                                                       (p / 2) % 2 ? 0.15f : -0.15f));
          piece.addComponent<MeshRenderer>().mesh = part;
        }
      }
    }
    scene.runFrame();
    // Straight at the target's middle from a phone held 1.4 m up.
    Camera& camera = *host->app().arCamera;
    GameObject& target = *scene.findByName(kTarget);
    const glm::vec3 eye(0.0f, 1.4f, 0.0f);
    const glm::vec3 aim = target.transform().position() + glm::vec3(0.0f, 0.4f, 0.0f);
    camera.gameObject().transform().setPosition(eye);
    camera.gameObject().transform().setRotation(
        glm::quatLookAtLH(glm::normalize(aim - eye), glm::vec3(0.0f, 1.0f, 0.0f)));
    ray = camera.screenPointToRay(glm::vec2(static_cast<float>(scene.screen().width) * 0.5f,
                                            static_cast<float>(scene.screen().height) * 0.5f));
  }

  TemporaryDirectory folder;
  std::unique_ptr<AppHost> host;
  std::uint32_t mask = 0;
  Ray ray;
};

// Slab test of a world box; the distance along the ray to where it enters, or none.
std::optional<float> enterDistance(const Ray& ray, const Bounds& box) {
  float enter = 0.0f;
  float leave = std::numeric_limits<float>::max();
  for (int axis = 0; axis < 3; ++axis) {
    const float inverse = 1.0f / ray.direction[axis];
    float near = (box.min[axis] - ray.origin[axis]) * inverse;
    float far = (box.max[axis] - ray.origin[axis]) * inverse;
    if (near > far) std::swap(near, far);
    enter = std::max(enter, near);
    leave = std::min(leave, far);
    if (enter > leave) return std::nullopt;
  }
  return enter;
}

void pickByRendererBounds(const GameObject& object, const Ray& ray, std::uint32_t mask,
                          float& nearest, const GameObject*& hit) {
  if (!object.activeInHierarchy()) return;
  if (mask & (1u << object.layer())) {
    for (const Renderer* renderer : object.getComponents<Renderer>()) {
      if (!renderer->mesh) continue;
      const Bounds world =
          transformBounds(renderer->mesh->bounds, object.transform().localToWorld());
      if (auto distance = enterDistance(ray, world); distance && *distance < nearest) {
        nearest = *distance;
        hit = object.parent();
      }
    }
  }
  for (std::size_t i = 0; i < object.childCount(); ++i)
    pickByRendererBounds(object.child(i), ray, mask, nearest, hit);
}

void SelectionRaycast(benchmark::State& state) {
  RoomWithModels room;
  Scene& scene = room.host->scene();
  std::string name;
  for (auto _ : state) {
    auto hit = raycast(scene, room.ray, room.mask);
    benchmark::DoNotOptimize(hit);
    if (hit) name = hit->collider->gameObject().name();
  }
  if (name != kTarget) state.SkipWithError(("hit " + name + ", not " + kTarget).c_str());
  state.counters["objects"] = static_cast<double>(scene.objectCount());
}

void RendererBoundsPeer(benchmark::State& state) {
  RoomWithModels room;
  Scene& scene = room.host->scene();
  std::string name;
  for (auto _ : state) {
    float nearest = std::numeric_limits<float>::max();
    const GameObject* hit = nullptr;
    for (std::size_t i = 0; i < scene.rootCount(); ++i)
      pickByRendererBounds(scene.root(i), room.ray, room.mask, nearest, hit);
    benchmark::DoNotOptimize(hit);
    if (hit) name = hit->name();
  }
  if (name != kTarget) state.SkipWithError(("hit " + name + ", not " + kTarget).c_str());
  state.counters["objects"] = static_cast<double>(scene.objectCount());
}

BENCHMARK(SelectionRaycast)->Unit(benchmark::kMicrosecond);
BENCHMARK(RendererBoundsPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace habitaro
