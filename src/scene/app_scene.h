#pragma once

#include "ar/object_select_and_move.h"
#include "backend/my_api.h"
#include "content/my_ar_api.h"
#include "platform/ar/ar_plane_manager.h"
#include "platform/ar/simulated_camera_controls.h"
#include "platform/scene.h"
#include "platform/world/camera.h"
#include "scene/app_settings.h"
#include "shell/ui_manager.h"
#include "viewer/turntable_showcase.h"

namespace habitaro {

// What the executables and tests need to reach after the scene is built.
struct AppScene {
  Ref<UIManager> uiManager;
  Ref<MyApi> myApi;
  Ref<GameObject> canvas;
  Ref<MyArApi> myArApi;
  // The camera of the AR session origin ("ArCamera"), which the viewer turns off while it shows.
  Ref<Camera> arCamera;
  // The entry page's turntable; its furniture loads for a while after the start.
  Ref<TurntableShowcase> turntable;
  // The AR session's plane visuals (shown while a model waits to be placed).
  Ref<ArPlaneManager> arPlaneManager;
  // Walking through the simulated room with the keys and the right mouse button (the window's).
  Ref<SimulatedCameraControls> arCameraControls;
  // The selection of placed models in the room.
  Ref<ObjectSelectAndMove> selection;
};

// Builds every object of the app, wires the components' fields and wakes them. Names follow the
// fields they are wired to, so that scenario paths read like the shell's own code.
AppScene buildAppScene(Scene& scene, const AppSettings& settings = {});

}  // namespace habitaro
