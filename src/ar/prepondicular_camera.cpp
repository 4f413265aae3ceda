#include "ar/prepondicular_camera.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "ar/object_select_and_move.h"
#include "ar/when_object_is_selected.h"

namespace habitaro {

float prepondicularCamera::headingDegrees(const glm::quat& rotation) {
  glm::vec3 along = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
  if (along.x * along.x + along.z * along.z < 1e-8f) along = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
  return glm::degrees(std::atan2(along.x, along.z));
}

void prepondicularCamera::update() {
  if (!osam || !osam->selectedObj) return;
  GameObject& model = *osam->selectedObj;
  const WhenObjectIsSelected* bobbing = model.getComponent<WhenObjectIsSelected>();
  // The ratio of this frame, whichever of the two updates runs first.
  const float scaling = bobbing ? bobbing->scaleRatio() : 1.0f;
  const glm::vec3 at = model.transform().position();
  Transform& transform = gameObject().transform();
  transform.setPosition(glm::vec3(at.x, YaxesOffset * scaling, at.z));
  const float yaw = arCam ? glm::radians(headingDegrees(arCam->transform().rotation())) : 0.0f;
  // Pitch 90 degrees turns the forward axis to straight down and the top edge to +z; the yaw then
  // turns both about the vertical.
  transform.setRotation(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f)) *
                        glm::angleAxis(glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f)));
}

void prepondicularCamera::remapRefs(const EntityRemap& remap) {
  osam.remap(remap);
  arCam.remap(remap);
}

}  // namespace habitaro
