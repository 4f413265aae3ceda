#include "support/node_stress_models.h"

#include <nlohmann/json.hpp>

#include "platform/gltf/glb_writer.h"

namespace habitaro::testing {
namespace {

// The writer with one red unlit material and the triangle's primitive (position and indices).
nlohmann::json addTriangle(GlbWriter& writer) {
  const int positions = writer.addFloats(
      std::vector<glm::vec3>{{-1.0f, -1.0f, 0.0f}, {1.0f, -1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}});
  const int indices = writer.addIndices({0, 1, 2});
  writer.json()["extensionsUsed"] = {"KHR_materials_unlit"};
  writer.json()["materials"] = {
      {{"pbrMetallicRoughness", {{"baseColorFactor", {1, 0, 0, 1}}}},
       {"doubleSided", true},
       {"extensions", {{"KHR_materials_unlit", nlohmann::json::object()}}}}};
  return {{"attributes", {{"POSITION", positions}}}, {"indices", indices}, {"material", 0}};
}

}  // namespace

std::vector<std::uint8_t> makeDeepChainModel(int depth) {
  GlbWriter writer;
  const nlohmann::json triangle = addTriangle(writer);
  writer.json()["meshes"] = {{{"primitives", {triangle}}}};
  nlohmann::json& nodes = writer.json()["nodes"];
  for (int i = 0; i < depth; ++i) {
    nlohmann::json node = nlohmann::json::object();
    if (i + 1 < depth) {
      node["children"] = {i + 1};
    } else {
      node["mesh"] = 0;
    }
    nodes.push_back(std::move(node));
  }
  writer.json()["scenes"][0]["nodes"] = {0};
  return writer.glb();
}

std::vector<std::uint8_t> makeManyMeshModel(int meshes) {
  GlbWriter writer;
  const nlohmann::json triangle = addTriangle(writer);
  nlohmann::json& meshList = writer.json()["meshes"];
  nlohmann::json& nodes = writer.json()["nodes"];
  nlohmann::json children = nlohmann::json::array();
  nodes.push_back({{"name", "root"}});
  for (int i = 0; i < meshes; ++i) {
    meshList.push_back({{"primitives", {triangle}}});
    // Spread over a small grid in the triangle's plane so the bounds are not all one point.
    nodes.push_back(
        {{"mesh", i}, {"translation", {(i % 100) * 0.01f, (i / 100 % 100) * 0.01f, 0}}});
    children.push_back(i + 1);
  }
  nodes[0]["children"] = std::move(children);
  writer.json()["scenes"][0]["nodes"] = {0};
  return writer.glb();
}

}  // namespace habitaro::testing
