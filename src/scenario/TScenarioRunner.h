#pragma once
// Plays the tests of a scenario on the headless platform. Each test gets a
// new host built from the project folder exactly as Builder builds it (the
// same loader, states, scans, actions and script bridge), shown, and then
// driven by the test's events; the first expectation that does not hold
// ends the test.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "scenario/TScenario.h"

namespace ambrelet {

class TQXBuilder;

struct TStepFailure {
  int line = 0;
  // The step as written.
  std::string step;
  std::string message;
  // For expectations: what the line asked for and what was there.
  bool compared = false;
  std::string expected, actual;
  // What the events since the last expectation did: each event's line,
  // then the runtime's trace lines it caused.
  std::vector<std::string> trace;
};

struct TTestResult {
  std::string name;
  int line = 0;
  std::optional<TStepFailure> failure;
  int steps_run = 0;
  double seconds = 0;
  bool Passed() const { return !failure; }
};

class TScenarioRunner {
 public:
  // The project folder, as Builder's --project= takes it.
  explicit TScenarioRunner(const std::string& project_folder);

  // Runs once the host is built, before it is shown.
  std::function<void(TQXBuilder&)> OnHostReady;

  TTestResult Run(const TScenarioTest& test);

 private:
  std::string base_folder_;
};

}  // namespace ambrelet
