// Opening a simulated room of many planes, as `--ar-room FILE` does, up to the camera view's first
// frame with every plane detected and drawn: the file read and checked, the app launched on it
// (a 360x640 screen, so that the software rasteriser does not drown the rest), the camera view
// opened with a model waiting (so that the planes' visuals show), then frames at 60 Hz, each one
// drawn, until the plane manager has a visual for every plane and nothing waits for the GPU.
//
//   OpenRoom/1000, OpenRoom/10000   the whole of it, once each; open_ms is the part from opening
//                                   the camera view, frames how many it drew (detect_frames of
//                                   them before the last plane had its visual). Growing about
//                                   ten times from the first to the second is linear: nothing
//                                   in the room's way to the screen compares every plane with
//                                   every other.
//
// The room is a field of 25 cm squares 30 cm apart, every fourth one a table top at 75 cm (which
// the room's scenery draws a table under), found one after another over the first two seconds.

#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "main/app_host.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/render/headless_renderer.h"
#include "platform/temporary_directory.h"
#include "platform/world/box_collider.h"
#include "shell/ui_manager.h"
#include "support/sample_models.h"

namespace habitaro {
namespace {

constexpr double kDetectionSeconds = 2.0;

std::string roomFileText(int planes) {
  int side = 1;
  while (side * side < planes)
    ++side;
  std::string text = R"({"camera": {"position": [0, 1.4, 0], "yaw": 0, "pitch": -35}, "planes": [)";
  char plane[256];
  for (int i = 0; i < planes; ++i) {
    const double x = (i % side) * 0.3 - side * 0.15;
    const double z = (i / side) * 0.3 + 0.5;
    std::snprintf(plane, sizeof plane,
                  R"(%s{"name": "p%d", "y": %g, "outline": [[%.2f, %.2f], [%.2f, %.2f], )"
                  R"([%.2f, %.2f], [%.2f, %.2f]], "detected_after": %.4f})",
                  i ? ",\n" : "", i, i % 4 == 3 ? 0.75 : 0.0, x, z, x + 0.25, z, x + 0.25, z + 0.25,
                  x, z + 0.25, kDetectionSeconds * i / planes);
    text += plane;
  }
  return text + "]}";
}

double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

// A small model waiting to be placed: the planes show only while one waits.
bool waitWithAModel(AppHost& host) {
  Scene& scene = host.scene();
  MyArApi& models = *host.app().myArApi;
  GameObject& holder = scene.createObject("Waiting model", &models.gameObject());
  holder.setActive(false);
  sample_models::addModel(scene, "Body", sample_models::sphere(0.25f, 8, 12, false),
                          sample_models::woodAndFabricMaterials(1), {0.0f, 0.25f, 0.0f}, &holder);
  auto& box = holder.addComponent<BoxCollider>();
  box.center = glm::vec3(0.0f, 0.25f, 0.0f);
  box.size = glm::vec3(0.5f);
  return models.PrepareNewObjectToThrowItToArScene(holder).ok();
}

void OpenRoom(benchmark::State& state) {
  const auto planes = static_cast<std::size_t>(state.range(0));
  TemporaryDirectory folder;
  const std::filesystem::path roomFile = folder.path() / "room.json";
  const std::string text = roomFileText(static_cast<int>(planes));
  std::ofstream(roomFile) << text;
  double openMs = 0.0;
  int frames = 0, detectFrames = 0;
  std::size_t shown = 0;
  for (auto _ : state) {
    Result<SimulatedRoom> room = loadSimulatedRoom(roomFile.string());
    if (!room) {
      state.SkipWithError(room.error().c_str());
      return;
    }
    AppLaunch launch;
    launch.dataDir = folder.path() / "data";
    launch.screen.width = 360;
    launch.screen.height = 640;
    launch.devices.arRoom = std::move(room).value();
    AppHost host(launch);
    Scene& scene = host.scene();
    scene.runFrame();
    if (!waitWithAModel(host)) {
      state.SkipWithError("the model was not taken for placement");
      return;
    }
    HeadlessRenderer renderer;
    const auto openStart = std::chrono::steady_clock::now();
    host.app().uiManager->SwitchBackAndToAr(false);
    const ArPlaneManager& manager = *host.app().arPlaneManager;
    // The camera view draws every frame; it is open once every plane has its visual and
    // everything is on the GPU. Ten seconds of frames is far more than that takes.
    frames = 0;
    bool open = false;
    while (!open && frames < 600) {
      scene.runFrame();
      renderer.render(scene);
      ++frames;
      open = manager.visualObjects().size() == planes &&
             renderer.frame().worldStats().waitingRenderers == 0;
      if (manager.visualObjects().size() < planes) detectFrames = frames + 1;
    }
    glFinish();
    openMs = millisecondsSince(openStart);
    shown = 0;
    for (const GameObject* visual : manager.visualObjects())
      shown += visual->activeInHierarchy() ? 1 : 0;
  }
  if (shown != planes) {
    state.SkipWithError(
        ("shown " + std::to_string(shown) + " of " + std::to_string(planes) + " planes").c_str());
    return;
  }
  state.counters["planes"] = static_cast<double>(planes);
  state.counters["file_kb"] = static_cast<double>(text.size()) / 1024.0;
  state.counters["open_ms"] = openMs;
  state.counters["frames"] = frames;
  state.counters["detect_frames"] = detectFrames;
}

BENCHMARK(OpenRoom)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace habitaro
