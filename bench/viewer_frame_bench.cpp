// CPU cost of one frame of the 3D viewer outside the renderer (goal: under 50 us): the viewer
// root, camera and studio as the app builds them, showing a furniture model of 150 000
// triangles in 8 parts loaded from a GLB through the glTF import, at 1080x1920. One iteration is
// one Scene::runFrame without drawing: input, the controller's bounds, scale limits, fitting,
// centering and gesture, and the studio floor following the model.
//
//   ViewerFrameFitting   every frame fits: the copy is rescaled and "Scaling:" logged (the
//                        fitting is restarted from the first frame's scale every 60 frames,
//                        outside the timed part, so that it never finishes)
//   ViewerFrameTurning   the fitted model turned by a finger moving 12 px a frame
//   BoundsFromVertices   peer: the same model's box from its 150 000 triangles' vertices through
//                        their world matrices, what the bounds would cost a frame without the
//                        meshes' own local boxes

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "support/glb_writer.h"
#include "support/viewer_stage.h"

namespace habitaro {
namespace {

constexpr int kTriangles = 150000;
constexpr int kParts = 8;

struct ShownModel {
  ShownModel() {
    model = stage.loadTemplate(testing::makeFurnitureModel(kTriangles, kParts, 0));
    if (model) stage.show(*model);
  }
  std::size_t triangles() const {
    std::size_t count = 0;
    visit(*stage.root, [&](const Renderer& renderer) {
      for (const Mesh::SubMesh& sub : renderer.mesh->subMeshes)
        count += sub.indexCount / 3;
    });
    return count;
  }
  template <class Visit>
  static void visit(const GameObject& object, const Visit& action) {
    for (const Renderer* renderer : object.getComponents<Renderer>())
      if (renderer->mesh) action(*renderer);
    for (std::size_t i = 0; i < object.childCount(); ++i)
      visit(object.child(i), action);
  }

  testing::ViewerStage stage;
  GameObject* model = nullptr;
};

void ViewerFrameFitting(benchmark::State& state) {
  ShownModel shown;
  if (!shown.model) {
    state.SkipWithError("the model did not load");
    return;
  }
  Transform& copy = shown.stage.root->child(0).transform();
  const glm::vec3 startScale = copy.localScale();
  int frame = 0;
  for (auto _ : state) {
    if (++frame % 60 == 0) {
      state.PauseTiming();
      copy.setLocalScale(startScale);
      shown.stage.controller->resetVrScene();
      state.ResumeTiming();
    }
    shown.stage.scene.runFrame();
  }
  if (!shown.stage.controller->activateCenteringScaling) state.SkipWithError("fitting finished");
  state.counters["triangles"] = static_cast<double>(shown.triangles());
}

void ViewerFrameTurning(benchmark::State& state) {
  ShownModel shown;
  if (!shown.model) {
    state.SkipWithError("the model did not load");
    return;
  }
  Scene& scene = shown.stage.scene;
  shown.stage.frames(180);
  if (shown.stage.controller->activateCenteringScaling) {
    state.SkipWithError("the model was not fitted within 3 s");
    return;
  }
  scene.input().touchDown(0, {300.0f, 900.0f});
  scene.runFrame();
  float x = 300.0f;
  float step = 12.0f;
  for (auto _ : state) {
    x += step;
    if (x > 1000.0f || x < 80.0f) step = -step;
    scene.input().touchMove(0, {x, 900.0f});
    scene.runFrame();
  }
  if (shown.stage.controller->ScalingOrRotating != 1) state.SkipWithError("the model did not turn");
  state.counters["triangles"] = static_cast<double>(shown.triangles());
}

void BoundsFromVertices(benchmark::State& state) {
  ShownModel shown;
  if (!shown.model) {
    state.SkipWithError("the model did not load");
    return;
  }
  shown.stage.frames(1);
  for (auto _ : state) {
    Bounds box;
    ShownModel::visit(*shown.stage.root, [&](const Renderer& renderer) {
      const glm::mat4 world = renderer.gameObject().transform().localToWorld();
      for (const glm::vec3& p : renderer.mesh->positions)
        box.encapsulate(glm::vec3(world * glm::vec4(p, 1.0f)));
    });
    benchmark::DoNotOptimize(box);
  }
  state.counters["triangles"] = static_cast<double>(shown.triangles());
}

BENCHMARK(ViewerFrameFitting)->Unit(benchmark::kMicrosecond);
BENCHMARK(ViewerFrameTurning)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoundsFromVertices)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace habitaro
