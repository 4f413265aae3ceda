#pragma once

#include "platform/scene.h"
#include "viewer/vr_object_controller.h"

namespace habitaro {

// The 3D viewer's set-up, tuned for a portrait phone screen of 1080 x 1920 at 60 frames per
// second.
//
// Camera. It stands kViewerCameraDistance from the origin on the model's front side (models
// face +z), kViewerCameraAzimuth degrees round towards +x and raised by kViewerCameraPitch
// degrees, looking down at the origin: the three-quarter view of a product photograph, which
// shows a piece's front and one side, so that a long piece (a bed seen end on, a sofa seen from
// its side) never shows only its narrow face. The vertical field of view is kViewerFieldOfView
// degrees, a long lens, as product photographs use, that barely distorts the model. On a
// portrait screen the horizontal half angle (atan(aspect x tan(fov / 2)) = 11.6 degrees) is the
// smaller one, so the fit across decides and the model spans the screen's width.
//
// Distance. The fitting changes the model's scale by exp((d - D) x 0.001 x frame time) a frame,
// where d is the camera's distance and D the distance at which the model would fit, both in
// world units, and stops once |D - d| <= 1.2. So it works in absolute units: with the camera
// 10 000 units away a model grows about e-fold per 0.1 s while it is far too small (from a
// 10 cm model: the logistic growth's ln(d / D0) + ln(d / 1.2) over 0.001 x d gives 1.9 s), and
// the tolerance of 1.2 is 0.012 % of the distance, so every model ends at the same size on
// screen. At a few metres the same fitting would need minutes and stop 30 % off. The units of
// the viewer are its own: nothing else shares its layer.
//
// Margin. marginPercentage kViewerMargin: the model's bounding sphere spans 1 / 1.02 of the
// width. A model fills less than its sphere, since its box is inscribed in the sphere and the
// model in its box: a long sofa about 90 % of the width, a round table (whose width is its
// top's diameter whatever the angle) about 61 %, the least of our furniture. Measured over the
// demo furniture and the sample files: 61 % to 98 % of the screen's smaller side.
//
// Gestures. A drag of n frames moving dx pixels each turns the root by sum(frame time x
// rotationDegree x dx) degrees = rotationDegree x (pixels dragged) x (frame time): the turn
// depends on the frame rate as well as on the distance dragged (at 61 frames per second, the
// shell's rate on a 60 Hz screen, the same drag turns 177 degrees). A drag across the screen (1080
// pixels) at 60 frames per second turns half a turn (180 degrees) with rotationDegree = 180 / (1080
// / 60) = 10. The same way a vertical drag scales the root by exp(scaleDegree x pixels x frame
// time); a full vertical drag (1920 pixels at 1/60 s) spans MinScale 0.5 to MaxScale 2 (a factor of
// 4) with scaleDegree = ln 4 / 32 = 0.0433. The limits keep the model between half and twice its
// fitted size, inside the gesture's own bounds of 0.3 and 8.
//
// Framing. The model grows about its centre, so an enlarged one would reach down behind the
// viewer page's hint and button: the camera's ViewerFraming lowers the camera as far as keeps
// the model's foot kViewerFootMargin of the view's height above that UI (the app scene wires
// its top, see ViewerFraming::bottomUi), and stays at home while the foot is above it.
inline constexpr float kViewerCameraDistance = 10000.0f;
inline constexpr float kViewerCameraPitch = 12.0f;
inline constexpr float kViewerCameraAzimuth = 45.0f;
inline constexpr float kViewerFieldOfView = 40.0f;
inline constexpr float kViewerMargin = 1.02f;
inline constexpr float kViewerRotationDegree = 10.0f;
inline constexpr float kViewerScaleDegree = 0.0433217f;  // ln(4) / 32
inline constexpr float kViewerMinScale = 0.5f;
inline constexpr float kViewerMaxScale = 2.0f;
inline constexpr float kViewerFootMargin = 0.02f;

// The viewer on `viewerRoot` (the model dispatcher's VrSceneHolder): its VRObjectController,
// the viewer camera "ViewerCamera" (off until the viewer shows; it sees the "VRScene" layer
// only) and the studio set "ViewerStudio" (a backdrop that sweeps up behind the model from the
// floor it stands on, on the same layer, shown with the viewer camera). The studio stays outside
// the root, whose only child is the model. The camera carries a ViewerFraming that follows the
// root's model; its bottomUi is the viewer page's to wire.
VRObjectController& buildViewerObjects(Scene& scene, GameObject& viewerRoot);

}  // namespace habitaro
