#pragma once

// Materials for what the app draws to mark or frame things rather than as things in a room: no
// light shades them, both faces show, and their colour is their vertex colours times white.

#include <memory>
#include <string>

#include "platform/world/material.h"

namespace habitaro {

std::shared_ptr<Material> makeUnlitMaterial(
    std::string name, MaterialAlphaMode alphaMode = MaterialAlphaMode::Opaque);

}  // namespace habitaro
