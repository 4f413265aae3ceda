#pragma once

// The app's viewer on a scene of its own (the viewer root, its camera and studio exactly as the
// app builds them) on a stepped clock of 1/60 s frames, with models loaded from GLB bytes
// through the glTF import as the model loader makes its templates: built below an inactive
// holder that carries a box collider.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <glm/glm.hpp>

#include "content/model_tree.h"
#include "platform/gltf/gltf_import.h"
#include "platform/http/http_client.h"
#include "platform/scene.h"
#include "platform/world/box_collider.h"
#include "platform/world/mesh_renderer.h"
#include "scene/content_objects.h"
#include "scene/viewer_objects.h"

namespace habitaro::testing {

class ViewerStage {
 public:
  explicit ViewerStage(int width = 1080, int height = 1920) {
    scene.screen().width = width;
    scene.screen().height = height;
    scene.layers().setName(kVrSceneLayer, "VRScene");
    root = &scene.createObject("VrSceneHolder");
    root->setLayer(kVrSceneLayer);
    root->setActive(false);
    controller = &buildViewerObjects(scene, *root);
    runner = &scene.createObject("Runner").addComponent<Component>();
  }

  // An inactive template built from `glb`, or null when the import refuses it (`error` says why).
  GameObject* loadTemplate(std::vector<std::uint8_t> glb, std::string* error = nullptr) {
    auto import = std::make_shared<GltfImport>(scene);
    runToEnd(import->load(std::move(glb)));
    if (import->state() != GltfImport::State::Loaded) {
      if (error) *error = import->error();
      return nullptr;
    }
    GameObject& holder = scene.createObject("Model");
    holder.setActive(false);
    runToEnd(import->instantiateMainScene(holder));
    import->dispose();
    holder.addComponent<BoxCollider>();
    return &holder;
  }

  // Viewer mode as the shell enters it, with `model` handed over.
  void show(GameObject& model) {
    root->setActive(true);
    controller->ActivateVrScene();
    controller->resetVrScene(model);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i)
      scene.runFrame();
  }

  // How much of the screen's smaller side the model spans: the larger of the width and height
  // of the box on screen around every vertex it draws, over the smaller side.
  float fill() {
    const Camera& camera = *controller->camera;
    const int width = scene.screen().width;
    const int height = scene.screen().height;
    const glm::mat4 viewProjection = camera.projectionMatrix(width, height) * camera.viewMatrix();
    glm::vec2 low(std::numeric_limits<float>::max());
    glm::vec2 high(std::numeric_limits<float>::lowest());
    forEachActiveObject(*root, [&](const GameObject& object) {
      for (const Renderer* renderer : object.getComponents<Renderer>()) {
        if (!renderer->mesh) continue;
        const glm::mat4 toClip = viewProjection * drawMatrix(*renderer);
        for (const glm::vec3& p : renderer->mesh->positions) {
          const glm::vec4 clip = toClip * glm::vec4(p, 1.0f);
          const glm::vec2 pixel = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) *
                                  glm::vec2(static_cast<float>(width), static_cast<float>(height));
          // Broken vertex data counts for the fit no more than it does for the bounds.
          if (!std::isfinite(pixel.x) || !std::isfinite(pixel.y)) continue;
          low = glm::min(low, pixel);
          high = glm::max(high, pixel);
        }
      }
    });
    if (low.x > high.x) return 0.0f;  // nothing drawn
    const glm::vec2 size = high - low;
    return std::max(size.x, size.y) / static_cast<float>(std::min(width, height));
  }

  Scene scene;
  GameObject* root = nullptr;
  VRObjectController* controller = nullptr;

 private:
  void runToEnd(Routine routine) {
    RoutineHandle handle = runner->startRoutine(std::move(routine));
    for (int frames = 0; handle.running() && frames < 20000; ++frames) {
      scene.runFrame();
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  }
  // Where the renderer draws its mesh: a skinned one through its first bone in the bind pose.
  static glm::mat4 drawMatrix(const Renderer& renderer) {
    if (const auto* skinned = dynamic_cast<const SkinnedMeshRenderer*>(&renderer)) {
      if (!skinned->bones.empty() && skinned->bones[0]) {
        const glm::mat4 inverseBind = skinned->inverseBindMatrices.empty()
                                          ? glm::mat4(1.0f)
                                          : skinned->inverseBindMatrices[0];
        return skinned->bones[0]->transform().localToWorld() * inverseBind;
      }
    }
    return renderer.gameObject().transform().localToWorld();
  }

  Component* runner = nullptr;
};

// The body of a GET through the scene's HTTP client, empty when it failed (a 404 included).
inline std::vector<std::uint8_t> downloadBytes(Scene& scene, const std::string& url) {
  HttpRequest request;
  request.url = url;
  std::shared_ptr<HttpTransfer> transfer = scene.http().send(std::move(request));
  while (!transfer->done()) {
    scene.http().waitForActivity(20);
    scene.http().poll();
  }
  return transfer->result().succeeded() ? transfer->takeResult().body : std::vector<std::uint8_t>{};
}

}  // namespace habitaro::testing
