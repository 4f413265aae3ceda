#include "scene/ar_placement_objects.h"

#include "ar/placement_reticle.h"
#include "ar/prepondicular_camera.h"
#include "ar/vibration_effects_manager.h"
#include "scene/placement_reticle_visual.h"

namespace habitaro {

ArPlacementObjects buildArPlacementObjects(Scene& scene, const ArObjects& ar, MyArApi& models) {
  ArPlacementObjects placed;
  GameObject& session = *ar.session;

  auto& selection = session.addComponent<ObjectSelectAndMove>();
  selection.arCamera = ar.camera;
  selection.ArArticleLayer = scene.layers().maskOf("ArArticlesLayer");
  selection.ClickAndHoldDuration = 0.5f;
  placed.selection = selection;

  auto& placement = session.addComponent<ArTapToPlace>();
  placement.osam = selection;
  placed.placement = placement;

  // After the placement, so that it sees this frame's placement and selection. The ring sits
  // below the session (shown only in AR mode, and apart from the placed models) on the plane
  // visuals' layer, which the selection's raycast leaves out, and has no collider.
  auto& reticle = session.addComponent<PlacementReticle>();
  reticle.placement = placement;
  reticle.selection = selection;
  reticle.reticle = buildPlacementReticle(scene, session, kArPlanesLayer);
  placed.reticle = reticle;

  // The drag gestures measure the finger through this camera; it must never draw, so it stays
  // disabled. It sits below the session: it follows the selection only in AR mode.
  GameObject& perpObject = scene.createObject("PerpCamera", &session);
  auto& perpCamera = perpObject.addComponent<Camera>();
  perpCamera.cullingMask = 0;
  perpCamera.screenFit = ScreenFit::PortraitColumn;
  perpCamera.setEnabled(false);
  auto& follower = perpObject.addComponent<prepondicularCamera>();
  follower.osam = selection;
  follower.arCam = ar.camera->gameObject();
  follower.YaxesOffset = 3.0f;
  placed.perpCamera = perpCamera;

  scene.createObject("VibrationEffectsManager").addComponent<VibrationEffectsManager>();

  models.artp = placement;
  models.PerpCamera = perpCamera;
  return placed;
}

}  // namespace habitaro
