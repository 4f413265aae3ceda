#pragma once

// The app's asset bundle: a ZIP archive with a manifest.json at its root,
//   {"format": "habitaro-bundle", "version": 1,
//    "assets": [{"name": "Oak.mat", "kind": "material", "file": "oak.json"},
//               {"name": "Armchair.prefab", "kind": "prefab", "file": "armchair.glb"}]}
// `name` is what listing shows, `kind` one of "prefab" (a GLB scene: loading it as a template
// goes through the GLB loader), "material" (JSON) or "texture" (PNG/JPEG), `file` the entry's
// relative path inside the archive (no "..", no leading "/", no absolute or drive paths).
// Entries are stored or deflated. Opening checks the archive against BundleLimits (entry count,
// each entry's and the total uncompressed size, compression ratio) before inflating anything.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/result.h"

namespace habitaro {

struct BundleLimits {
  std::size_t maxEntries = 1024;
  std::uint64_t maxEntryBytes = 256ull << 20;
  std::uint64_t maxTotalBytes = 512ull << 20;
  double maxRatio = 200.0;  // uncompressed over compressed, per entry
};

enum class BundleAssetKind { Prefab, Material, Texture };

// The manifest's word for `kind`: "prefab", "material" or "texture".
const char* bundleAssetKindName(BundleAssetKind kind);

struct BundleAsset {
  std::string name;
  BundleAssetKind kind = BundleAssetKind::Prefab;
  std::string file;
};

class AssetBundle {
 public:
  // Reads the manifest; the archive's bytes are kept until release().
  static Result<std::shared_ptr<AssetBundle>> open(std::vector<std::uint8_t> archive,
                                                   const BundleLimits& limits = {});

  const std::vector<BundleAsset>& assets() const { return assets_; }
  std::vector<std::string> assetNames() const;
  // The asset's bytes, inflated and checked against the limits. An Error after release().
  Result<std::vector<std::uint8_t>> readAsset(const std::string& name) const;
  // Frees the archive; what was read from it stays with whoever holds it.
  void release();
  bool released() const;

 private:
  struct Archive;
  std::vector<BundleAsset> assets_;
  std::shared_ptr<Archive> archive_;
  BundleLimits limits_;
};

// Packs assets into an archive of the same format (deflated entries): the model tool and tests.
struct BundleEntry {
  BundleAsset asset;
  std::vector<std::uint8_t> bytes;
};
Result<std::vector<std::uint8_t>> writeAssetBundle(const std::vector<BundleEntry>& entries);

}  // namespace habitaro
