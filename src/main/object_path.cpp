/*
 * Finds scene objects by a written path. The path is first cut at each '/', then the steps are
 * walked from left to right, each one searching only below the object found so far. There is no
 * backtracking: when a later step fails, other objects matching an earlier name are not tried.
 */
#include "main/object_path.h"

#include <charconv>
#include <vector>

#include "platform/scene.h"
#include "platform/tree_walk.h"

namespace habitaro {

GameObject* findDescendant(GameObject& root, std::string_view name) {
  GameObject* found = nullptr;
  walkTree(root, [&](GameObject& object) {
    if (&object == &root || object.name() != name) return TreeWalk::Descend;
    found = &object;
    return TreeWalk::Stop;
  });
  return found;
}

GameObject* resolveObjectPath(Scene& scene, std::string_view path, std::string* error) {
  std::vector<std::string_view> steps;
  std::size_t start = 0;
  // The bound is <= so that a trailing '/' still yields a last, empty step, which is refused
  // below: "A/" gives "A" and "". An empty path gives one empty step.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    steps.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  GameObject* current = nullptr;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string_view step = steps[i];
    if (step.empty()) {
      if (error) *error = "empty name in path \"" + std::string(path) + "\"";
      return nullptr;
    }
    // With no object found yet there is nothing to count in, so a first step starting with '#' is
    // looked up as a name. Indexes start at 0 and must fill the rest of the step: "#2" is the
    // third child, "#2x" an error.
    if (step.front() == '#' && current) {
      std::size_t index = 0;
      auto [ptr, problem] = std::from_chars(step.data() + 1, step.data() + step.size(), index);
      if (problem != std::errc() || ptr != step.data() + step.size()) {
        if (error) *error = "bad child index \"" + std::string(step) + "\"";
        return nullptr;
      }
      if (index >= current->childCount()) {
        if (error) {
          *error = "\"" + std::string(path) + "\": " + current->name() + " has " +
                   std::to_string(current->childCount()) + " children, no " + std::string(step);
        }
        return nullptr;
      }
      current = &current->child(index);
      continue;
    }
    current = current ? findDescendant(*current, step) : scene.findByName(step);
    if (!current) {
      if (error) *error = "no object matches \"" + std::string(path) + "\"";
      return nullptr;
    }
  }
  return current;
}

}  // namespace habitaro
