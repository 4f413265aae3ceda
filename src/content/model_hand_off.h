#pragma once

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "shell/mode_participants.h"

namespace habitaro {

// Where a finished model template goes. AR placement and the viewer implement these; the model
// dispatcher only knows them through these two calls.

// AR placement: copies of the template are placed where the user taps.
class ArPlacementHandOff : public Component {
 public:
  virtual void SetObjectToInstantiateTo(Ref<GameObject> gasset) = 0;
  // Forgets the template waiting to be placed, without a word to the user: the request that
  // followed it ended without a model, and the old one belongs to another article.
  virtual void dropObjectToInstantiate() = 0;
  // Adds the placement's own per-model components to a template before it is handed over; the
  // dispatcher adds the gestures itself. A placement without any adds nothing.
  virtual void addSelectionBobbing(GameObject&) {}
};

// The 3D viewer: replaces what it shows by a copy of the template. A template of none keeps what
// it showed. The shell switches its cameras with the display mode.
class ViewerHandOff : public ViewerCameraSwitch {
 public:
  virtual void resetVrScene(Ref<GameObject> gasset) = 0;
  // Removes what it shows: the model asked for did not come, and what is shown belongs to another
  // article.
  virtual void clearVrScene() = 0;
};

}  // namespace habitaro
