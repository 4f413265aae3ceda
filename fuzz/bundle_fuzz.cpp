// Asset bundles are downloaded: any bytes must open to a bundle or to an Error, and reading every
// asset it lists must end in its bytes or an Error, never in a crash or in more memory than the
// limits allow. Small limits keep each run quick and make the limit checks reachable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/bundle/asset_bundle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  habitaro::BundleLimits limits;
  limits.maxEntries = 64;
  limits.maxEntryBytes = 1 << 20;
  limits.maxTotalBytes = 2 << 20;
  auto bundle = habitaro::AssetBundle::open(std::vector<std::uint8_t>(data, data + size), limits);
  if (!bundle) return 0;
  for (const std::string& name : bundle.value()->assetNames()) {
    auto bytes = bundle.value()->readAsset(name);
    if (bytes && bytes.value().size() > limits.maxEntryBytes) std::abort();
  }
  bundle.value()->release();
  for (const std::string& name : bundle.value()->assetNames()) {
    if (bundle.value()->readAsset(name)) std::abort();
  }
  return 0;
}
