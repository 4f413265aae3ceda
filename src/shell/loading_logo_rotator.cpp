/*
 * Turns its object about z by speed times the frame's duration, independent of the frame rate.
 */
#include "shell/loading_logo_rotator.h"

#include "platform/scene.h"

namespace habitaro {

void LoadingLogoRotator::update() {
  const float step = speed * static_cast<float>(scene().time().deltaTime);
  gameObject().transform().rotateLocal(glm::vec3(0.0f, 0.0f, step));
}

}  // namespace habitaro
