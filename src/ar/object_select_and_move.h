#pragma once

#include <cstdint>
#include <memory>

#include <glm/vec2.hpp>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/world/camera.h"

namespace habitaro {

class EventSystem;
class SelectionToolsScript;
class UIManager;
class VibrateController;

// Selection of placed models: a press-and-hold on a model selects it, a quick tap deselects it.
// It has no per-frame work of its own: ArTapToPlace runs isObjectSelected() once a frame in AR
// mode. A touch (or, on the editor, a mouse press) that begins over a UI widget belongs to the UI
// and neither selects nor deselects.
class ObjectSelectAndMove : public Component {
 public:
  Ref<Camera> arCamera;
  std::uint32_t ArArticleLayer = 0;
  Ref<GameObject> selectedObj;
  float ClickAndHoldDuration = 0.5f;
  std::shared_ptr<VibrateController> vibrateController;
  Ref<UIManager> uim;
  double initialTime = 0.0;
  Ref<GameObject> tempHit;

  // Finds the shell by its tag.
  void awake() override;

  // Runs this frame's selection input, then switches the selected model's drag on exactly when
  // the number of touches is not 2. Whether a model is selected.
  bool isObjectSelected();
  void forMobileTouch1();
  void forEditorTouch1();
  // Select or deselect `g` or its nearest ancestor that carries the selection components.
  void SelecteObj(Ref<GameObject> g);
  void DeselectObj(Ref<GameObject> g);
  // Lets go of the selected model without the deselection's buzz and hint: it stops bobbing at
  // its rest height, its gestures go off and the remove button hides. For a new template, which
  // brings a hint of its own.
  void releaseSelection();
  void activateGestures(GameObject& g);
  void deactivateGestures(GameObject& g);
  void vibrateFor(float duration);

  void remapRefs(const EntityRemap& remap) override;

 private:
  // Whether the pointer `pointerId` (a finger, or kMousePointerId) went down over a UI widget.
  bool beganOverUi(int pointerId);
  // The object of the nearest model collider under the screen point, or null.
  GameObject* modelUnder(glm::vec2 screenPoint);
  // `g` or its nearest ancestor that carries the bobbing and the three gestures.
  static GameObject* selectable(GameObject* g);
  SelectionToolsScript* selectionTools() const;

  Ref<EventSystem> eventSystem_;
};

}  // namespace habitaro
