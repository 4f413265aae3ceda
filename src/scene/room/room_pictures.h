#pragma once

#include <memory>

#include "platform/world/material.h"

namespace habitaro::room {

// The pictures of the simulated room, drawn from noise at scene build (the same every time).
// Each is a tileable base colour in light tones that a material's colour tints, except the
// floor's, the rug's and the view out of the window, which carry their own colours.

// Oak floor boards with staggered joints, each board its own tone; one repeat is
// kFloorTileMetres square.
inline constexpr float kFloorTileMetres = 1.2f;
std::shared_ptr<const MaterialTexture> floorBoardsPicture();
// Long wood grain without joints, for furniture; one repeat is kGrainTileMetres square.
inline constexpr float kGrainTileMetres = 0.6f;
std::shared_ptr<const MaterialTexture> woodGrainPicture();
// A fine woven fabric; one repeat is kWeaveTileMetres square.
inline constexpr float kWeaveTileMetres = 0.25f;
std::shared_ptr<const MaterialTexture> weavePicture();
// A rug seen whole: a border round a field of diamonds.
std::shared_ptr<const MaterialTexture> rugPicture();
// What the window shows: sky over a line of trees and a garden, bright as daylight.
std::shared_ptr<const MaterialTexture> outsidePicture();

}  // namespace habitaro::room
