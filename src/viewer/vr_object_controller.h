#pragma once

#include <glm/glm.hpp>

#include "content/model_hand_off.h"
#include "platform/game_object.h"
#include "platform/ref.h"
#include "platform/world/bounds.h"
#include "platform/world/camera.h"

namespace habitaro {

// The 3D viewer's controller, on the viewer root. A model template handed over replaces the
// root's content by one copy of it (on the "VRScene" layer); then, every frame while the root is
// active, the copy is scaled until it fills the view (fitting), the root is moved so that the
// model's centre comes to the world origin (centering), the root's scale is kept within
// [MinScale, MaxScale], and one finger turns the model (horizontal movement) or scales it
// (vertical movement).
//
// The fitting scales the copy (the root's first child); the user's scaling, the limits, the
// turning and the centering act on the root. The controller never moves the viewer camera (its
// ViewerFraming lowers it to keep an enlarged model's foot in sight).
//
// Beyond the fields below, `studio` is the set the model stands in (backdrop and floor): it is
// shown with the viewer camera and hidden with it, so that it appears in viewer mode only.
class VRObjectController : public ViewerHandOff {
 public:
  // Rotation gain: degrees per screen pixel of horizontal finger movement per second of frame
  // time. Set on the scene.
  float rotationDegree = 0.0f;
  // Scaling gain: the root's scale changes by exp(pixels x scaleDegree x frame time) a frame.
  // Set on the scene.
  float scaleDegree = 0.0f;
  glm::vec3 MeshCenter{0.0f};
  // Screen pixels of movement within one frame beyond which a gesture mode is chosen.
  float InitialSensitivity = 0.9f;
  glm::vec3 mouseDelta{0.0f};
  glm::vec3 mouseInitial{0.0f};
  // 0 no gesture chosen yet, 1 rotating, 2 scaling; kept until the finger lifts.
  int ScalingOrRotating = 0;
  bool activateCenteringScaling = false;
  Ref<Camera> camera;
  Ref<Camera> ArCamera;
  // Share of the remaining offset from the origin that centering removes per frame.
  float translationSmoothness = 0.1f;
  Bounds bounds;
  // 1 makes the model's bounding sphere just touch the view; larger values leave a margin.
  float marginPercentage = 1.0f;
  float centeringScalingFactor = 0.001f;
  // World units: fitting stops once the fit distance is this close to the camera's distance.
  float centeringScalingRange = 1.2f;
  // Limits of the root's uniform scale. Set on the scene; a MaxScale of 0 or below counts as not
  // set (no upper limit, with a warning) rather than collapsing the model to nothing.
  float MaxScale = 0.0f;
  float MinScale = 0.0f;
  // Backdrop and floor, shown only while the viewer camera is on. May be none.
  Ref<GameObject> studio;

  // The first activation restarts fitting with scale 1, as a reset without a template does.
  void awake() override;
  void update() override;
  void remapRefs(const EntityRemap& remap) override;

  // Replaces the content by a copy of `g` at the world origin and restarts fitting; with none
  // (or a destroyed one) only restarts fitting. The root's scale goes back to 1 in both cases.
  void resetVrScene(Ref<GameObject> g) override;
  void resetVrScene() { resetVrScene(Ref<GameObject>()); }
  // Every child of the root goes at once; fitting is left as it is.
  void clearVrScene() override;
  // Viewer camera (and studio) on, AR camera off; the reverse.
  void ActivateVrScene() override;
  void DeActivateVrScene() override;

  // The per-frame steps, in the order update() runs them.
  void updateBoundsAndMeshCenter();
  void LimitTheScaling();
  void setMeshToViewScale();
  void setMeshCenterToPosition(glm::vec3 pos);
  void MobileTouch();
  void EditorTouch();

  // The box around the world bounds of every renderer on `obj` and its active descendants, grown
  // from a zero-size box at the world origin, so the origin is always inside. Renderers whose
  // bounds are not finite (broken vertex data) are left out.
  static Bounds GetBoundsForObject(const GameObject& obj);
  // The same without the origin: empty when no renderer counts.
  static Bounds modelBoundsOf(const GameObject& obj);
  // `obj` and, depth first, all its descendants on `newLayer`.
  static void SetLayerRecursively(GameObject& obj, int newLayer);

 private:
  // Steps 5 to 7 of the touch and mouse input: choose a gesture mode, then turn or scale.
  void applyGesture();
  // The viewer camera and the studio on and the AR camera off, or the reverse.
  void showViewer(bool on);
  void warnOnce(bool& warned, const char* text);

  bool warnedNoCamera_ = false;
  bool warnedNoMaxScale_ = false;
};

}  // namespace habitaro
