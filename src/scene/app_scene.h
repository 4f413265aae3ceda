#pragma once

#include "platform/scene.h"
#include "shell/ui_manager.h"

namespace habitaro {

// What the executables and tests need to reach after the scene is built.
struct AppScene {
  Ref<UIManager> uiManager;
  Ref<GameObject> canvas;
};

// Builds every object of the app, wires the components' fields and wakes them. Names follow the
// fields they are wired to, so that scenario paths read like the shell's own code.
AppScene buildAppScene(Scene& scene);

}  // namespace habitaro
