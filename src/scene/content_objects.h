#pragma once

#include "backend/my_api.h"
#include "content/my_ar_api.h"
#include "platform/scene.h"

namespace habitaro {

// Layers of the 3D content: placed models and the viewer's model.
constexpr int kArArticlesLayer = 8;
constexpr int kVrSceneLayer = 9;

// The model dispatcher's object (MyArApi with MyGlbApi beside it), the parent of placed models
// (ArSceneHolder) and the viewer root (VrSceneHolder, hidden until the viewer shows), wired to
// `api.arapi`.
MyArApi& buildContentObjects(Scene& scene, MyApi& api);

}  // namespace habitaro
