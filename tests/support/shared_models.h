#pragma once

// The sample GLB files beside the source tree (../shared/models), with the verdicts of its
// README's table. Tests that use them skip when the folder is absent.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace habitaro::testing {

struct SharedModel {
  std::filesystem::path file;
  std::string name;            // as the table writes it: "khronos-via-draco/Box.glb"
  bool negative = false;       // the table says a glTF 2.0 loader must refuse it
  bool tinygltfLoads = false;  // "OK" in the tinygltf column
  bool assimpLoads = false;    // "OK" in the assimp column
};

// The folder, when it is there (found from `sourceDir`).
std::optional<std::filesystem::path> sharedModelsFolder(const std::filesystem::path& sourceDir);

// Every file of the README's table, in its order; empty when the folder is absent.
std::vector<SharedModel> sharedModels(const std::filesystem::path& sourceDir);

std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file);

}  // namespace habitaro::testing

// Skips the current test, saying so, when the shared models are not beside the source tree.
#define HABITARO_REQUIRE_SHARED_MODELS(models)                \
  do {                                                        \
    if ((models).empty()) {                                   \
      std::printf("skipped: ../shared/models not present\n"); \
      GTEST_SKIP() << "../shared/models not present";         \
    }                                                         \
  } while (false)
