#pragma once

#include "platform/game_object.h"

namespace habitaro {

// Spins the loading overlay's logo about its own z axis.
class LoadingLogoRotator : public Component {
 public:
  float speed = 1.0f;  // degrees per second

  void update() override;
};

}  // namespace habitaro
