#pragma once
// How `ambrelet test` reports: for people (each test, and for a failure
// the step, the expected and the actual, and what the step did), as TAP
// for CI runners, and as JUnit XML.

#include <string>
#include <vector>

#include "scenario/TScenario.h"
#include "scenario/TScenarioRunner.h"

namespace ambrelet {

struct TScenarioResults {
  TScenario scenario;
  std::vector<TTestResult> tests;
};

// "ok" and "FAIL" lines, the failure's details indented below its test,
// and a closing count.
std::string PeopleReport(const std::vector<TScenarioResults>& runs);
// TAP version 13: one point per test, the failure as a YAML block.
std::string TapReport(const std::vector<TScenarioResults>& runs);
// One <testsuite> per scenario file in a <testsuites> document.
std::string JUnitReport(const std::vector<TScenarioResults>& runs);

}  // namespace ambrelet
