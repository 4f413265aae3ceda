#pragma once

#include "ar/selection_tools_script.h"
#include "backend/my_api.h"
#include "content/my_ar_api.h"
#include "platform/world/camera.h"
#include "scene/ui_builder.h"
#include "shell/ui_manager.h"

namespace habitaro {

// The overlay over the camera view (SelectionToolsPageUI), carrying its SelectionToolsScript: the
// tool buttons in a row above the bottom menu (reset the room; with a selection, turn, scale and
// remove it, and the chips of its material variants above them), the selected model's dimensions
// beside it, the plane-scanning hint, the frame-rate
// readout in the top right corner.
// The selection component (the script's osam) is wired by whoever builds it.
SelectionToolsScript& buildSelectionToolsPage(UiBuilder& ui, GameObject& page, UIManager& shell,
                                              MyArApi& models, MyApi& api, Camera& arCamera);

// The viewer's tools (VrSceneToolsPageUI): Back to the article page, the material variants of
// the model shown under `viewerRoot` as a row of chips, a hint on the gestures and a button that
// shows the same article in the room instead.
void buildViewerToolsPage(UiBuilder& ui, GameObject& page, UIManager& shell,
                          GameObject& viewerRoot);

}  // namespace habitaro
