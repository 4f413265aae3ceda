// Where objects of the app are in its window, for benchmarks that click through the real window:
// runs a scenario headless (the options as the app takes them, with --screen and --platform as
// the window has them) and prints, for each object path after "--points", the centre of its rect
// in window pixels (x right, y down) as "PATH X Y".
//   window_points [APP OPTIONS] --script FILE --points PATH...
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "main/app_options.h"
#include "main/object_path.h"
#include "main/scenario_runner.h"
#include "main/scenario_script.h"
#include "platform/ui/rect_transform.h"

int main(int argc, char** argv) {
  using namespace habitaro;
  std::vector<const char*> appArgs{argv[0]};
  std::vector<std::string> paths;
  bool inPoints = false;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--points") {
      inPoints = true;
    } else if (inPoints) {
      paths.emplace_back(argv[i]);
    } else {
      appArgs.push_back(argv[i]);
    }
  }
  std::string error;
  const auto options = parseAppOptions(static_cast<int>(appArgs.size()), appArgs.data(), &error);
  if (!options || !options->script || paths.empty()) {
    std::cerr << "window_points: " << (options ? "give --script FILE and --points PATH..." : error)
              << '\n';
    return 2;
  }
  std::ifstream file(*options->script, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::vector<ScenarioParseError> errors;
  const auto script = parseScenario(text.str(), errors);
  if (!script) {
    for (const auto& parseError : errors)
      std::cerr << "line " << parseError.line << ": " << parseError.message << '\n';
    return 2;
  }
  ScenarioRunner runner(*options, std::cerr);
  if (runner.run(*script) != ScenarioRunner::kPassed || !runner.host()) return 1;
  Scene& scene = runner.host()->scene();
  for (const std::string& path : paths) {
    GameObject* object = resolveObjectPath(scene, path, &error);
    const RectTransform* rect = object ? object->getComponent<RectTransform>() : nullptr;
    if (!rect) {
      std::cerr << "window_points: " << path << ": " << (object ? "not in the UI" : error) << '\n';
      return 1;
    }
    const glm::vec2 centre = rect->screenRect().center();
    std::cout << path << ' ' << std::lround(centre.x) << ' '
              << std::lround(static_cast<float>(scene.screen().height) - centre.y) << '\n';
  }
  return 0;
}
