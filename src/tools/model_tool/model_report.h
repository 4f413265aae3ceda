#pragma once

// What the model tool says about one loaded model: its counts as the app would draw it, and how
// they compare with the budget of a model shown in AR on a phone.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/gltf/gltf_model.h"

namespace habitaro::model_tool {

struct MobileBudget {
  std::uint64_t maxTriangles = 150'000;
  std::uint64_t maxDrawCalls = 19;  // under 20
  int maxTextureSide = 2048;
  std::uint64_t maxFileBytes = 3'000'000;
};

struct ModelReport {
  std::uint64_t nodes = 0;  // objects the app builds: each node of the main scene once
  std::uint64_t meshes = 0;
  // As drawn by the main scene: a mesh shown by two nodes counts twice, a node listed twice once.
  std::uint64_t triangles = 0;
  std::uint64_t vertices = 0;
  std::uint64_t drawCalls = 0;  // primitives drawn
  std::uint64_t materials = 0;
  std::uint64_t textures = 0;
  std::uint64_t pictures = 0;  // decoded images
  std::uint64_t pictureBytes = 0;
  int largestTextureSide = 0;
  std::uint64_t fileBytes = 0;
  std::vector<std::string> pictureErrors;
  // EXT_mesh_gpu_instancing copies drawn by the main scene (their triangles and vertices are in
  // the counts above; they add no draw calls).
  std::uint64_t instances = 0;
  // The file's extensionsUsed, each with "drawn" or "dropped" and what becomes of it.
  std::vector<std::pair<std::string, std::string>> extensions;
  std::vector<std::string> lights;    // "point Light", ...
  std::vector<std::string> variants;  // material variants' names
};

ModelReport reportOf(const gltf::ModelData& model, std::uint64_t fileBytes);

// What exceeds the budget, one phrase each ("312000 triangles, over 150000"); empty when none.
std::vector<std::string> budgetOverruns(const ModelReport& report, const MobileBudget& budget = {});

// The lines `check` prints for a loaded model, after its name.
std::vector<std::string> describe(const ModelReport& report, const MobileBudget& budget = {});

}  // namespace habitaro::model_tool
