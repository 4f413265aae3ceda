#pragma once

#include <optional>
#include <string>

#include <glm/vec3.hpp>

#include "platform/game_object.h"
#include "platform/world/bounds.h"

namespace habitaro {

// The real size of a placed model in metres along its own axes: width (x), height (y) and depth
// (z) of the box around its active renderers, measured in the model root's frame at world scale,
// so a turned model measures the same as an unturned one and a scaled one by its scale. None
// when the model draws nothing.
std::optional<glm::vec3> modelSizeMetres(const GameObject& model);

// "width x depth x height cm", each rounded to whole centimetres ("182 x 91 x 78 cm").
std::string dimensionsText(glm::vec3 sizeMetres);

// The world box around the active renderers of `model` and its active descendants; empty when
// there are none.
Bounds modelWorldBounds(const GameObject& model);

}  // namespace habitaro
