#pragma once

#include <cstdint>
#include <random>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/component.h"

namespace habitaro {

// A turntable for a group of models shown through a render texture. It sits on the turntable
// root, whose children are the models: when it wakes it shows one child chosen at random and
// spins the root slowly about its own up axis. ClickedOnUIRenderingTexture, bound on the scene to
// a press on the image that shows the turntable, stops the spin and lets a sideways drag turn the
// root; a release anywhere ends the drag, and a release within kClickSeconds of the press (a
// click) starts the spin again.
//
// The pointer is the mouse on PlatformFlavour::Editor and the first touch on a touch screen.
//
// A root without children shows nothing: waking logs a warning and the root still spins and
// turns, with nothing on it.
class dObjecRotation : public Component {
 public:
  // A release this soon after the press is a click, which starts the spin again.
  static constexpr double kClickSeconds = 0.3;

  float rotationSpeed = 1.0f;        // degrees per second of the spin
  float ManualRotationSpeed = 1.0f;  // degrees per pixel of sideways drag per second
  bool autoRotate = true;
  bool manualRotate = false;
  glm::vec3 initialMousePosition{0.0f};  // pointer at the previous frame of a drag, screen pixels
  float initialTime = 0.0f;              // frame time of the last press on the image
  // Seeds the choice of the child to show, so that a run can be repeated exactly.
  std::uint32_t randomSeed = 0;

  // Shows one child, chosen uniformly among all of them; the others keep their active state.
  void awake() override;
  // Spin, then the drag's turn, then the release.
  void update() override;
  // A drag that is under way when the root goes inactive ends there, as a release would end it.
  void onDisable() override;

  // The press on the image: stops the spin and starts a drag from the pointer's position.
  void ClickedOnUIRenderingTexture();

 private:
  void turn(float degrees);
  void release();
  glm::vec2 pointerPosition() const;

  std::mt19937 random_;
  glm::vec2 lastPointer_{0.0f};
};

}  // namespace habitaro
