#include "scene/turntable_objects.h"

#include <algorithm>

#include "platform/ui/pointer_down_trigger.h"
#include "scene/theme.h"

namespace habitaro {
namespace {

// About one turn in 24 seconds: a slow showroom turn that reads as motion at a glance (the
// default of 1 degree a second takes six minutes a turn and looks still).
constexpr float kSpinDegreesPerSecond = 15.0f;
// A drag turns the model by gain x pixels x frame time, so the turn depends on the screen's
// pixels and the frame rate. The gain is chosen from the screen's width so that at 60 frames a
// second a drag across the whole width turns the model about half a turn, on any screen (10 on a
// 1080-pixel-wide one): the picture is nearly as wide as the screen, so the model follows the
// finger about as a hand turning a real turntable would.
constexpr float kDragDegrees = 180.0f;
constexpr float kReferenceFrameSeconds = 1.0f / 60.0f;

}  // namespace

TurntableObjects buildTurntable(Scene& scene, const AppSettings& settings, RawImage& image) {
  scene.layers().setName(kTurntableLayer, "Turntable");

  GameObject& rig = scene.createObject("Turntable");
  rig.setLayer(kTurntableLayer);

  GameObject& cameraObject = scene.createObject("TurntableCamera", &rig);
  cameraObject.setLayer(kTurntableLayer);
  auto& camera = cameraObject.addComponent<Camera>();
  camera.cullingMask = 1u << kTurntableLayer;
  // The page's own colour, so that the picture has no edge on the page.
  camera.clearColor = theme::kBackground;
  camera.fieldOfView = 30.0f;  // a long lens, as product photographs are taken
  camera.depth = -10.0f;
  camera.setEnabled(false);  // until the showcase has a picture to draw into

  GameObject& root = scene.createObject("TurntableRoot", &rig);
  root.setLayer(kTurntableLayer);
  root.setActive(false);  // woken once its models are in place
  auto& turntable = root.addComponent<dObjecRotation>();
  turntable.rotationSpeed = kSpinDegreesPerSecond;
  const float screenWidth = static_cast<float>(std::max(1, scene.screen().width));
  turntable.ManualRotationSpeed = kDragDegrees / (screenWidth * kReferenceFrameSeconds);
  turntable.randomSeed = settings.turntableSeed;

  auto& showcase = rig.addComponent<TurntableShowcase>();
  showcase.furnitureBundle = settings.furnitureBundle;
  showcase.TurntableRoot = root;
  showcase.TurntableCamera = camera;
  showcase.image = image;

  image.raycastTarget = true;
  image.setEnabled(false);  // until the camera draws
  image.gameObject().addComponent<PointerDownTrigger>().onPointerDown.addListener(
      turntable, &dObjecRotation::ClickedOnUIRenderingTexture);
  return {showcase, turntable};
}

}  // namespace habitaro
