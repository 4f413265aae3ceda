#pragma once

// Which asset of a bundle the app shows, and whether it can: what the app's bundle loading and
// the model tool's check both go by.

#include "platform/bundle/asset_bundle.h"

namespace habitaro {

// The asset the app loads from `bundle` as its model: the first whose name holds ".prefab", else
// the first; null when the bundle holds no assets. Only a prefab asset is a scene to place: the
// app places nothing from one of another kind.
const BundleAsset* bundleModelAsset(const AssetBundle& bundle);

}  // namespace habitaro
