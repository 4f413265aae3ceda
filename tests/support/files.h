#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace habitaro::testing {

// The names in a folder, sorted, to compare what a write left behind.
inline std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace habitaro::testing
