#include <exception>
#include <iostream>

#include "main/app_options.h"
#include "main/scenario_runner.h"

int main(int argc, char** argv) {
  using namespace habitaro;
  std::string error;
  auto options = parseAppOptions(argc, argv, &error);
  if (!options) {
    std::cerr << "habitaro: " << error << '\n' << appUsage();
    return 2;
  }
  if (options->help) {
    std::cout << appUsage();
    return 0;
  }
  try {
    if (options->script) return runScenarioFile(*options, std::cout);
    std::cerr << "habitaro: this build runs scenarios only: give --headless --script FILE\n"
              << appUsage();
    return 2;
  } catch (const std::exception& failure) {
    std::cerr << "habitaro: " << failure.what() << '\n';
    return 2;
  }
}
