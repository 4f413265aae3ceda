/*
 * Finds the folder of sample models beside the source tree and turns the table in its README into
 * records. Rows are picked by their first cell, so the surrounding prose and the table's heading
 * need no special treatment; the other columns are read by position.
 */
#include "support/shared_models.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace habitaro::testing {
namespace {

// Splits a table row at its bars and strips spaces: "| a.glb | 12 |" gives "a.glb" and "12". A
// blank cell stays as an empty string, which keeps the later columns at their index.
std::vector<std::string> cellsOf(const std::string& line) {
  std::vector<std::string> cells;
  std::stringstream stream(line);
  std::string cell;
  std::getline(stream, cell, '|');  // before the first bar
  while (std::getline(stream, cell, '|')) {
    const std::size_t first = cell.find_first_not_of(' ');
    const std::size_t last = cell.find_last_not_of(' ');
    cells.push_back(first == std::string::npos ? "" : cell.substr(first, last - first + 1));
  }
  return cells;
}

}  // namespace

std::optional<std::filesystem::path> sharedModelsFolder(const std::filesystem::path& sourceDir) {
  const std::filesystem::path folder = sourceDir / ".." / "shared" / "models";
  // The README decides, since without its table the folder's files cannot be listed.
  if (!std::filesystem::is_regular_file(folder / "README.md")) return std::nullopt;
  return folder;
}

std::vector<SharedModel> sharedModels(const std::filesystem::path& sourceDir) {
  const std::optional<std::filesystem::path> folder = sharedModelsFolder(sourceDir);
  if (!folder) return {};
  std::ifstream readme(*folder / "README.md");
  std::vector<SharedModel> models;
  std::string line;
  // | file | bytes | source | licence | exercises | container | tinygltf | assimp |
  while (std::getline(readme, line)) {
    const std::vector<std::string> cells = cellsOf(line);
    // Drops prose, the heading and the dashes below it; the size check comes first, so the indices
    // up to 7 exist.
    if (cells.size() < 8 || !cells[0].ends_with(".glb")) continue;
    SharedModel model;
    model.name = cells[0];
    model.file = *folder / cells[0];
    model.negative = cells[4].starts_with("NEGATIVE");
    model.tinygltfLoads = cells[6] == "OK";
    model.assimpLoads = cells[7] == "OK";
    models.push_back(std::move(model));
  }
  return models;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<std::uint8_t> readFileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace habitaro::testing
