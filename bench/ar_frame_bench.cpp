// One frame of the camera view with 10 placed furniture models of 50 000 triangles each, in the
// built-in room (its floor, walls, window and furniture drawn as the camera picture), at
// 1080x1920, as the app runs it: the whole app's scene in AR mode, the models placed by touches
// on the floor through tap-to-place, the last one still selected (bobbing, its gestures on, the
// top-down camera following it) and a finger resting on the screen. Each model is a template as
// the model loader makes them (an inactive holder with a box collider over a mesh of 4 materials,
// wood and fabric), equipped by MyArApi and copied by the placement.
//
//   ArFrameOutsideRenderer   Scene::runFrame without drawing (goal: under 100 us): input, the
//                            event system's gesture touches, the session (camera pose, planes),
//                            tap-to-place and the selection, bobbing, the top-down camera, the
//                            gestures, the tool page and the layout
//   EmptyRoomFrame           peer: the same frame of the same room with nothing placed
//   ArFrameRenderer          the renderer's own CPU time for the frame (goal: under 2 ms): the
//                            3D pass up to its last draw call less the time inside its draw calls
//                            (world_ms, which a software rasteriser fills with vertex work) and
//                            the UI pass's scene walk and quad building (ui_build_ms); the
//                            iteration time is the whole submit. The driver's rasterising is
//                            waited for outside the timed part (glFinish). shaping_calls and
//                            quads count the UI pass's text shaping and rectangles.
//   EmptyRoomRenderer        peer: the renderer on the same room with nothing placed

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "ar/object_select_and_move.h"
#include "main/app_host.h"
#include "platform/render/headless_renderer.h"
#include "platform/temporary_directory.h"
#include "platform/world/box_collider.h"
#include "shell/ui_manager.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

constexpr int kModels = 10;
constexpr int kMaterials = 4;

struct RoomFrame {
  explicit RoomFrame(int count) {
    AppLaunch launch;
    launch.dataDir = folder.path();
    host = std::make_unique<AppHost>(launch);
    Scene& scene = host->scene();
    scene.runFrame();
    host->app().uiManager->SwitchBackAndToAr(false);
    frames(150);  // the floor and the table are found

    using namespace sample_models;
    const std::vector<std::shared_ptr<Material>> materials = woodAndFabricMaterials(kMaterials);
    // 125 x 200 quads: 50 000 triangles in 4 index ranges.
    const std::shared_ptr<Mesh> mesh = sphere(0.25f, 125, 200, true, kMaterials);
    MyArApi& models = *host->app().myArApi;
    for (int i = 0; i < count; ++i) {
      GameObject& holder = scene.createObject("Model " + std::to_string(i), &models.gameObject());
      holder.setActive(false);
      addModel(scene, "Body", mesh, materials, {0.0f, 0.25f, 0.0f}, &holder);
      auto& box = holder.addComponent<BoxCollider>();
      box.center = glm::vec3(0.0f, 0.25f, 0.0f);
      box.size = glm::vec3(0.5f);
      if (!models.PrepareNewObjectToThrowItToArScene(holder).ok()) return;
      frames(25);
      // A row across the open floor in front of the camera.
      touch(glm::vec2(200.0f + 75.0f * static_cast<float>(i),
                      700.0f + 30.0f * static_cast<float>(i % 3)));
    }
    placed = static_cast<int>(models.ArSceneHolder->childCount());
    // A finger resting on the floor: the selection and the gestures read it every frame.
    scene.input().touchDown(0, glm::vec2(540.0f, 400.0f));
    frames(2);
  }

  void frames(int count) {
    for (int i = 0; i < count; ++i)
      host->scene().runFrame();
  }
  void touch(glm::vec2 at) {
    host->scene().input().touchDown(0, at);
    frames(1);
    host->scene().input().touchUp(0);
    frames(1);
  }

  TemporaryDirectory folder;
  std::unique_ptr<AppHost> host;
  int placed = 0;
};

void runFrames(benchmark::State& state, int models) {
  RoomFrame room(models);
  if (room.placed != models) {
    state.SkipWithError(("placed " + std::to_string(room.placed) + " models").c_str());
    return;
  }
  Scene& scene = room.host->scene();
  for (auto _ : state)
    scene.runFrame();
  const bool selected = room.host->app().selection->selectedObj != nullptr;
  if (models > 0 && !selected) state.SkipWithError("the last model is not selected");
  state.counters["models"] = room.placed;
}

void ArFrameOutsideRenderer(benchmark::State& state) {
  runFrames(state, kModels);
}

void EmptyRoomFrame(benchmark::State& state) {
  runFrames(state, 0);
}

void renderFrames(benchmark::State& state, int models) {
  RoomFrame room(models);
  if (room.placed != models) {
    state.SkipWithError("the models were not placed");
    return;
  }
  HeadlessRenderer renderer;
  Scene& scene = room.host->scene();
  for (int i = 0; i < 30; ++i) {
    scene.runFrame();
    renderer.render(scene);
    if (renderer.frame().worldStats().waitingRenderers == 0) break;
  }
  glFinish();
  if (renderer.frame().worldStats().waitingRenderers != 0) {
    state.SkipWithError("the models never reached the GPU");
    return;
  }
  double world = 0.0, uiBuild = 0.0, insideDraws = 0.0, drawCalls = 0.0, triangles = 0.0,
         shaping = 0.0, quads = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    scene.runFrame();
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    renderer.render(scene);
    const auto end = std::chrono::steady_clock::now();
    glFinish();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    const WorldStats& w = renderer.frame().worldStats();
    world += w.cpuMilliseconds - w.insideDrawCallsMilliseconds;
    insideDraws += w.insideDrawCallsMilliseconds;
    uiBuild += renderer.stats().buildMilliseconds;
    drawCalls += w.drawCalls + renderer.stats().drawCalls;
    triangles += static_cast<double>(w.triangles);
    shaping += renderer.stats().shapingCalls;
    quads += renderer.stats().quads;
  }
  const auto perFrame = [](double value) {
    return benchmark::Counter(value, benchmark::Counter::kAvgIterations);
  };
  state.counters["world_ms"] = perFrame(world);
  state.counters["ui_build_ms"] = perFrame(uiBuild);
  state.counters["own_ms"] = perFrame(world + uiBuild);
  state.counters["inside_draws_ms"] = perFrame(insideDraws);
  state.counters["draw_calls"] = perFrame(drawCalls);
  state.counters["triangles"] = perFrame(triangles);
  state.counters["shaping_calls"] = perFrame(shaping);
  state.counters["quads"] = perFrame(quads);
}

void ArFrameRenderer(benchmark::State& state) {
  renderFrames(state, kModels);
}

void EmptyRoomRenderer(benchmark::State& state) {
  renderFrames(state, 0);
}

BENCHMARK(ArFrameOutsideRenderer)->Unit(benchmark::kMicrosecond);
BENCHMARK(EmptyRoomFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(ArFrameRenderer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);
BENCHMARK(EmptyRoomRenderer)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(40);

}  // namespace
}  // namespace habitaro
