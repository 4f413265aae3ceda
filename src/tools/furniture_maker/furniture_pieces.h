#pragma once

// The furniture that ships with the app, built from rounded parts. Metres, y up, standing on
// y = 0 and centred on the y axis (a turntable turns them about it), the front facing +z. Each
// part goes into the mesh of its role; the roles become the model's materials.

#include <map>
#include <string>
#include <vector>

#include "tools/furniture_maker/furniture_mesh.h"

namespace habitaro::furniture {

enum class Role { Upholstery, Wood, Metal, Shade, Bulb };

using Parts = std::map<Role, Mesh>;

struct Piece {
  std::string name;  // the model's name and its file's stem
  Parts parts;
};

// An armchair, a three-seat sofa, a round side table and a floor lamp.
std::vector<Piece> shippedFurniture();

}  // namespace habitaro::furniture
