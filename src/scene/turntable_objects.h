#pragma once

#include "platform/scene.h"
#include "platform/ui/raw_image.h"
#include "scene/app_settings.h"
#include "viewer/d_objec_rotation.h"
#include "viewer/turntable_showcase.h"

namespace habitaro {

// The layer of the turntable's models and camera. Only the turntable camera's culling mask holds
// it, so neither the viewer's nor the AR cameras draw the furniture (and it is inactive while
// its page is hidden anyway).
constexpr int kTurntableLayer = 12;

struct TurntableObjects {
  Ref<TurntableShowcase> showcase;
  Ref<dObjecRotation> turntable;
};

// The turntable behind `image`: a root object "Turntable" holding the showcase, its camera
// ("TurntableCamera", drawing only its layer into a render texture the image shows) and the
// turntable root ("TurntableRoot", with the dObjecRotation, filled from the settings' furniture
// bundle). A press on the image is the turntable's press.
TurntableObjects buildTurntable(Scene& scene, const AppSettings& settings, RawImage& image);

}  // namespace habitaro
