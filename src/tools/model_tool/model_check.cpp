/*
 * Turns the bytes of a GLB or of an asset bundle into a ModelReport, or into the first error met.
 * Bytes that start like a zip are opened as a bundle and replaced by the GLB of its chosen asset;
 * from there both kinds take the same path through the GLB loader to reportOf.
 */
#include "tools/model_tool/model_check.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/bundle/asset_bundle.h"
#include "platform/bundle/bundle_model_asset.h"
#include "platform/gltf/glb_loader.h"

namespace habitaro::model_tool {
namespace {

// The size test runs first, so shorter input, empty included, is not indexed and counts as no zip.
bool isZip(const std::vector<std::uint8_t>& bytes) {
  return bytes.size() >= 4 && bytes[0] == 'P' && bytes[1] == 'K' && bytes[2] == 3 && bytes[3] == 4;
}

// The GLB the app loads from a bundle: its model asset, as MyArApi picks it.
Result<std::vector<std::uint8_t>> bundleModelBytes(std::vector<std::uint8_t> bytes,
                                                   std::string& assetName) {
  Result<std::shared_ptr<AssetBundle>> bundle = AssetBundle::open(std::move(bytes));
  if (!bundle) return Error{"bundle: " + bundle.error()};
  const BundleAsset* asset = bundleModelAsset(*bundle.value());
  if (!asset) return Error{"the bundle holds no assets"};
  if (asset->kind != BundleAssetKind::Prefab) {
    return Error{"there is no model template to place: " + asset->name + " is a " +
                 bundleAssetKindName(asset->kind) + " asset, not a model"};
  }
  // Set only once a model has been chosen; checkModelBytes takes an empty name to mean a bare GLB.
  assetName = asset->name;
  Result<std::vector<std::uint8_t>> glb = bundle.value()->readAsset(asset->name);
  if (!glb) return Error{"bundle asset " + asset->name + ": " + glb.error()};
  return glb;
}

}  // namespace

Result<ModelReport> checkModelBytes(std::vector<std::uint8_t> bytes) {
  // Taken before the bytes are moved away; for a bundle this is the archive's size, not the inner
  // GLB's.
  const std::uint64_t wireBytes = bytes.size();
  std::string assetName;
  Result<std::vector<std::uint8_t>> glb = std::move(bytes);
  if (isZip(glb.value())) glb = bundleModelBytes(std::move(glb).value(), assetName);
  if (!glb) return Error{glb.error()};
  const Result<gltf::ModelData> model = gltf::loadGlb(glb.value());
  // The app names a bundle's asset before the loader's reason.
  if (!model) return Error{(assetName.empty() ? "" : assetName + ": ") + model.error()};
  return reportOf(model.value(), wireBytes);
}

}  // namespace habitaro::model_tool
