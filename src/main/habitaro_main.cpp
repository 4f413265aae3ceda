/*
 * Turns the command line into one of four outcomes, which are usage text, an error message, a
 * scripted scenario run or the window app, and returns the exit code.
 */
#include <exception>
#include <iostream>

#include "main/app_options.h"
#include "main/scenario_runner.h"
#include "main/window_app.h"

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
  if (options->script) {
    try {
      return runScenarioFile(*options, std::cout);
    } catch (const std::exception& failure) {
      // A ScriptError ends inside the runner; other standard exceptions from the run arrive here
      // and give code 2.
      std::cerr << "habitaro: " << failure.what() << '\n';
      return 2;
    }
  }
  if (options->headless) {
    std::cerr << "habitaro: --headless runs a scenario: give --script FILE\n" << appUsage();
    return 2;
  }
  return runWindowApp(withWindowDefaults(*options), std::cerr);
}
