// habitaro-model: checks GLB models and asset bundles against the app's loader and a mobile AR
// budget, packs GLB files into a bundle and lists one.
//
//   habitaro-model check FILE...          exit 0: every file loads, 1: one is refused, 2: usage
//   habitaro-model bundle OUT FILE...     packs the GLB files as prefabs named after them
//   habitaro-model list BUNDLE            the bundle's assets: name, kind, file

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "platform/atomic_file.h"
#include "platform/bundle/asset_bundle.h"
#include "platform/gltf/glb_loader.h"
#include "tools/model_tool/model_check.h"
#include "tools/model_tool/model_report.h"

namespace habitaro::model_tool {
namespace {

constexpr int kLoaded = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;

int usage() {
  std::fprintf(stderr,
               "usage: habitaro-model check FILE...\n"
               "       habitaro-model bundle OUT FILE...\n"
               "       habitaro-model list BUNDLE\n");
  return kUsage;
}

// Loads `file` as the app would; prints its report or the reason it is refused.
bool checkFile(const std::string& file) {
  std::string error;
  std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(file, kWholeFileReadLimit, &error);
  if (!bytes) {
    std::printf("%s: refused: %s\n", file.c_str(), error.c_str());
    return false;
  }
  const Result<ModelReport> report = checkModelBytes(std::move(*bytes));
  if (!report) {
    std::printf("%s: refused: %s\n", file.c_str(), report.error().c_str());
    return false;
  }
  std::printf("%s: loaded\n", file.c_str());
  for (const std::string& line : describe(report.value())) {
    std::printf("%s\n", line.c_str());
  }
  return true;
}

int check(const std::vector<std::string>& files) {
  if (files.empty()) return usage();
  bool allLoaded = true;
  for (const std::string& file : files)
    allLoaded = checkFile(file) && allLoaded;
  return allLoaded ? kLoaded : kRefused;
}

int bundle(const std::string& out, const std::vector<std::string>& files) {
  if (files.empty()) return usage();
  std::vector<BundleEntry> entries;
  std::set<std::string> names;
  for (const std::string& file : files) {
    std::string error;
    std::optional<std::vector<std::uint8_t>> bytes =
        readWholeFile(file, kWholeFileReadLimit, &error);
    if (!bytes) {
      std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
      return kRefused;
    }
    // A bundle of a model the app cannot load would fail on the phone instead of here.
    const Result<gltf::ModelData> model = gltf::parseGlb(*bytes);
    if (!model) {
      std::fprintf(stderr, "%s: refused: %s\n", file.c_str(), model.error().c_str());
      return kRefused;
    }
    const std::string stem = std::filesystem::path(file).stem().string();
    std::string name = stem;
    for (int n = 2; !names.insert(name).second; ++n)
      name = stem + "-" + std::to_string(n);
    entries.push_back(
        {{name + ".prefab", BundleAssetKind::Prefab, name + ".glb"}, std::move(*bytes)});
  }
  Result<std::vector<std::uint8_t>> archive = writeAssetBundle(entries);
  if (!archive) {
    std::fprintf(stderr, "bundle: %s\n", archive.error().c_str());
    return kRefused;
  }
  std::string error;
  if (!writeFileAtomically(out, archive.value(), &error)) {
    std::fprintf(stderr, "%s: %s\n", out.c_str(), error.c_str());
    return kRefused;
  }
  std::printf("%s: %zu assets, %zu bytes\n", out.c_str(), entries.size(), archive->size());
  return kLoaded;
}

int list(const std::string& file) {
  std::string error;
  std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(file, kWholeFileReadLimit, &error);
  if (!bytes) {
    std::fprintf(stderr, "%s: %s\n", file.c_str(), error.c_str());
    return kRefused;
  }
  Result<std::shared_ptr<AssetBundle>> opened = AssetBundle::open(std::move(*bytes));
  if (!opened) {
    std::fprintf(stderr, "%s: refused: %s\n", file.c_str(), opened.error().c_str());
    return kRefused;
  }
  for (const BundleAsset& asset : opened.value()->assets()) {
    std::printf("%s\t%s\t%s\n", asset.name.c_str(), bundleAssetKindName(asset.kind),
                asset.file.c_str());
  }
  return kLoaded;
}

int run(const std::vector<std::string>& args) {
  if (args.empty()) return usage();
  const std::string& command = args[0];
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (command == "check") return check(rest);
  if (command == "bundle" && !rest.empty()) {
    return bundle(rest[0], std::vector<std::string>(rest.begin() + 1, rest.end()));
  }
  if (command == "list" && rest.size() == 1) return list(rest[0]);
  return usage();
}

}  // namespace
}  // namespace habitaro::model_tool

int main(int argc, char** argv) {
  return habitaro::model_tool::run(std::vector<std::string>(argv + 1, argv + argc));
}
