#include "platform/world/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/game_object.h"
#include "platform/scene.h"

namespace habitaro {

float Camera::aspectFor(int targetWidth, int targetHeight) const {
  if (aspect) return *aspect;
  if (targetWidth <= 0 || targetHeight <= 0) return 1.0f;
  return static_cast<float>(targetWidth) / static_cast<float>(targetHeight);
}

// The GL view space looks down -z with +x to the right; the camera looks along its object's +z
// with +y up, which is the view space turned half a turn about y (a rotation, no mirror, so
// front faces keep their winding). The object's scale plays no part.
glm::mat4 Camera::viewMatrix() const {
  const Transform& transform = gameObject().transform();
  const glm::vec3 eye = transform.position();
  return glm::lookAt(eye, eye + transform.forward(), transform.up());
}

glm::mat4 Camera::projectionMatrix(int targetWidth, int targetHeight) const {
  return glm::perspective(glm::radians(fieldOfView), aspectFor(targetWidth, targetHeight),
                          nearPlane, farPlane);
}

Ray Camera::screenPointToRay(glm::vec2 screenPoint, int targetWidth, int targetHeight) const {
  const float width = static_cast<float>(targetWidth > 0 ? targetWidth : 1);
  const float height = static_cast<float>(targetHeight > 0 ? targetHeight : 1);
  const glm::vec2 ndc(2.0f * screenPoint.x / width - 1.0f, 2.0f * screenPoint.y / height - 1.0f);
  const glm::mat4 clipToWorld =
      glm::inverse(projectionMatrix(targetWidth, targetHeight) * viewMatrix());
  auto unproject = [&](float depth) {
    const glm::vec4 world = clipToWorld * glm::vec4(ndc, depth, 1.0f);
    return glm::vec3(world) / world.w;
  };
  // The ray starts on the near plane, where the camera begins to see.
  const glm::vec3 nearPoint = unproject(-1.0f);
  const glm::vec3 farPoint = unproject(1.0f);
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

Rect Camera::viewportFor(int targetWidth, int targetHeight) const {
  const glm::vec2 size(static_cast<float>(targetWidth), static_cast<float>(targetHeight));
  if (targetTexture) return {glm::vec2(0.0f), size};
  return screenAreaFor(size, screenFitReference, screenFit);
}

Rect Camera::viewport() const {
  if (targetTexture) return viewportFor(targetTexture->width(), targetTexture->height());
  const Screen& screen = scene().screen();
  return viewportFor(screen.width, screen.height);
}

Ray Camera::screenPointToRay(glm::vec2 screenPoint) const {
  const Rect area = viewport();
  return screenPointToRay(screenPoint - area.min, static_cast<int>(area.width()),
                          static_cast<int>(area.height()));
}

}  // namespace habitaro
