/*
 * Counts what a loaded model costs to draw, compares the counts with a budget and puts both into
 * words. reportOf walks the main scene for what is drawn, with countMesh adding each shown mesh to
 * the same report, and takes the other figures from the model's own lists. describe then formats
 * that report and asks budgetOverruns for its closing verdict, so a caller needs only reportOf
 * followed by describe. Picture errors and overruns end up as text and do not stop the report.
 */
#include "tools/model_tool/model_report.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "platform/gltf/extension_policy.h"
#include "platform/gltf/scene_build_order.h"

namespace habitaro::model_tool {
namespace {

// A mesh drawn `copies` times in one call per primitive (1 without instancing).
void countMesh(const gltf::ModelData& model, int mesh, std::uint64_t copies, ModelReport& report) {
  for (const gltf::PrimitiveData& primitive :
       model.meshes[static_cast<std::size_t>(mesh)].primitives) {
    if (primitive.indices.empty()) continue;  // nothing to draw (no POSITION)
    ++report.drawCalls;
    // Each primitive adds its own positions, so vertices repeated in two primitives of a mesh
    // count twice.
    report.vertices += primitive.positions.size() * copies;
    // Other modes still add their vertices and a draw call. The division runs before the product,
    // so a partial triangle is dropped in each copy: 7 indices drawn 3 times give 2 * 3 = 6
    // triangles.
    if (primitive.mode == gltf::PrimitiveMode::Triangles)
      report.triangles += primitive.indices.size() / 3 * copies;
  }
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (std::size_t i = 0; i < items.size(); ++i)
    text += (i ? ", " : "") + items[i];
  return text;
}

// Decimal megabytes, so 3'000'000 bytes read "3.0 MB". The buffer has room for the largest 64-bit
// count.
std::string megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

}  // namespace

ModelReport reportOf(const gltf::ModelData& model, std::uint64_t fileBytes) {
  ModelReport report;
  // These three totals cover the whole file: a mesh that no node of the main scene shows raises
  // `meshes` but adds no triangles or draw calls.
  report.meshes = model.meshes.size();
  report.materials = model.materials.size();
  report.textures = model.textures.size();
  report.fileBytes = fileBytes;
  // The objects GltfImport makes, from the same walk: each node once, however often it is
  // listed, and nothing for a file without scenes.
  for (const gltf::NodeToBuild& built :
       gltf::mainSceneBuildOrder(model.scenes, model.defaultScene, model.nodes)) {
    ++report.nodes;
    const gltf::NodeData& node = model.nodes[built.node];
    // A node without a valid mesh still counts as a node. countMesh indexes without checking, so
    // the range must be tested here.
    if (node.mesh < 0 || static_cast<std::size_t>(node.mesh) >= model.meshes.size()) continue;
    const std::uint64_t instances = node.instances.size();
    report.instances += instances;
    // A node without instancing has 0 instances but is drawn once, hence the floor of 1. With 5
    // instances, a one-primitive mesh of 100 triangles adds 500 triangles and one draw call.
    countMesh(model, node.mesh, std::max<std::uint64_t>(instances, 1), report);
  }
  for (const std::string& name : model.extensionsUsed)
    report.extensions.emplace_back(name, gltf::extensionVerdict(name));
  for (const gltf::LightData& light : model.lights)
    report.lights.push_back(light.type + (light.name.empty() ? "" : " " + light.name));
  report.variants = model.variants;
  // Images that share their bytes share one decoded picture, and count once.
  std::set<const Texture*> counted;
  std::set<const CompressedTexture*> countedBlocks;
  for (const gltf::ImageData& image : model.images) {
    if (image.picture) {
      // The pointer decides what is the same picture; equal pixels held in two objects count
      // twice.
      if (!counted.insert(image.picture.get()).second) continue;
      ++report.pictures;
      report.pictureBytes += image.picture->rgba.size();
      report.largestTextureSide =
          std::max({report.largestTextureSide, image.picture->width, image.picture->height});
    } else if (image.compressed) {
      // A KTX2 picture counts as the blocks it was transcoded to.
      if (!countedBlocks.insert(image.compressed.get()).second) continue;
      ++report.pictures;
      report.pictureBytes += image.compressed->bytes();
      report.largestTextureSide = std::max(
          {report.largestTextureSide, image.compressed->width(), image.compressed->height()});
    } else if (!image.error.empty()) {
      report.pictureErrors.push_back(image.error);
    }
  }
  return report;
}

// A value equal to its limit passes, as each test is a strict "over".
std::vector<std::string> budgetOverruns(const ModelReport& report, const MobileBudget& budget) {
  std::vector<std::string> overruns;
  if (report.triangles > budget.maxTriangles) {
    overruns.push_back(std::to_string(report.triangles) + " triangles, over " +
                       std::to_string(budget.maxTriangles));
  }
  // The limit is the highest count allowed while the phrase names the first one refused: 20 calls
  // against a limit of 19 read "20 draw calls, not under 20".
  if (report.drawCalls > budget.maxDrawCalls) {
    overruns.push_back(std::to_string(report.drawCalls) + " draw calls, not under " +
                       std::to_string(budget.maxDrawCalls + 1));
  }
  if (report.largestTextureSide > budget.maxTextureSide) {
    overruns.push_back("a " + std::to_string(report.largestTextureSide) + " px texture, over " +
                       std::to_string(budget.maxTextureSide) + " px");
  }
  if (report.fileBytes > budget.maxFileBytes) {
    overruns.push_back(megabytes(report.fileBytes) + " on the wire, over " +
                       megabytes(budget.maxFileBytes));
  }
  return overruns;
}

std::vector<std::string> describe(const ModelReport& report, const MobileBudget& budget) {
  std::vector<std::string> lines;
  lines.push_back(
      "  nodes " + std::to_string(report.nodes) + ", meshes " + std::to_string(report.meshes) +
      ", triangles " + std::to_string(report.triangles) + ", vertices " +
      std::to_string(report.vertices) + ", draw calls " + std::to_string(report.drawCalls));
  lines.push_back("  materials " + std::to_string(report.materials) + ", textures " +
                  std::to_string(report.textures) + " (" + std::to_string(report.pictures) +
                  " pictures, " + std::to_string(report.pictureBytes) + " bytes decoded, largest " +
                  std::to_string(report.largestTextureSide) + " px), " +
                  std::to_string(report.fileBytes) + " bytes on the wire");
  if (report.instances > 0) {
    lines.push_back("  instances " + std::to_string(report.instances) +
                    " (EXT_mesh_gpu_instancing, counted in the triangles and vertices)");
  }
  for (const auto& [name, verdict] : report.extensions)
    lines.push_back("  extension " + name + ": " + verdict);
  if (!report.lights.empty()) {
    lines.push_back("  lights " + std::to_string(report.lights.size()) + " (" +
                    joined(report.lights) + ")");
  }
  if (!report.variants.empty()) {
    lines.push_back("  variants " + std::to_string(report.variants.size()) + ": " +
                    joined(report.variants));
  }
  // Pictures that failed add nothing to the decoded sizes and have no say in the verdict below.
  for (const std::string& error : report.pictureErrors)
    lines.push_back("  warning: " + error);
  const std::vector<std::string> overruns = budgetOverruns(report, budget);
  if (overruns.empty()) {
    lines.push_back("  verdict: within the mobile AR budget");
  } else {
    // The phrases contain commas themselves, so semicolons keep them apart.
    std::string line = "  verdict: over the mobile AR budget: ";
    for (std::size_t i = 0; i < overruns.size(); ++i)
      line += (i ? "; " : "") + overruns[i];
    lines.push_back(line);
  }
  return lines;
}

}  // namespace habitaro::model_tool
