#pragma once

#include "content/my_ar_api.h"
#include "scene/ui_builder.h"
#include "shell/ui_manager.h"

namespace habitaro {

// The overlay over the camera view (SelectionToolsPageUI): the frame-rate readout in its top
// right corner and the notice shown while nothing can be placed in the room.
void buildSelectionToolsPage(UiBuilder& ui, GameObject& page, UIManager& shell, MyArApi& models);

// The viewer's tools (VrSceneToolsPageUI): Back to the article page, a hint on the gestures and a
// button that shows the same article in the room instead.
void buildViewerToolsPage(UiBuilder& ui, GameObject& page, UIManager& shell);

}  // namespace habitaro
