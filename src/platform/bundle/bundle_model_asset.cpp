/*
 * Picks the model by name alone; the result points into the bundle's own list.
 */
#include "platform/bundle/bundle_model_asset.h"

namespace habitaro {

const BundleAsset* bundleModelAsset(const AssetBundle& bundle) {
  const std::vector<BundleAsset>& assets = bundle.assets();
  if (assets.empty()) return nullptr;
  for (const BundleAsset& asset : assets) {
    // Case-sensitive and not only a suffix: "A.prefab.old" matches, "A.Prefab" does not.
    if (asset.name.find(".prefab") != std::string::npos) return &asset;
  }
  return &assets.front();
}

}  // namespace habitaro
