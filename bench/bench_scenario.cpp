// How long `ambrelet test` takes for a scenario of 1000 events on the demo:
// links that scans cancel and switch the look, ordinary links, clicks,
// titles, typing and page calls, each followed by an expectation. The
// whole test is timed: the demo loaded and shown, then the events. A
// second figure times the loading and showing alone.

#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include "scenario/TScenario.h"
#include "scenario/TScenarioRunner.h"

namespace {

using namespace ambrelet;

const std::string kDemo = std::string(AMBRELET_SOURCE_DIR) + "/examples/demo/";

// Ten events per round, a hundred rounds, four of them applying a state
// (each re-reads the skin and the window's outline: the heavy event).
std::string ThousandEventsWithStates() {
  std::string text = "Test=1000 events\n";
  for (int round = 0; round < 100; ++round) {
    text +=
        "Navigate=Main Web, do-compact.htm\nExpect State=Compact\n"
        "Navigate=Main Web, do-normal.htm\nExpect Size=Main Dialog, 800, 600\n"
        "Click=Switch\nExpect Place=Switch, 470, 54\n"
        "Click=Switch\nExpect State=Normal\n"
        "Navigate=Main Web, scans.htm\nExpect Allowed\n"
        "Title=Main Web, Scans " + std::to_string(round) + "\nExpect Text=Title, Scans " + std::to_string(round) + "\n"
        "Status=Main Web, status\n"
        "Type=Address, https://example.org/" + std::to_string(round) + "\n"
        "Enter=Address\nExpect Address=Main Web, https://example.org/" + std::to_string(round) + "\n"
        "GetValue=Main Web, <_state_>\nExpect Refused\n";
  }
  return text;
}

// Ten events per round, a hundred rounds, none applying a state.
std::string ThousandEvents() {
  std::string text = "Test=1000 events\n";
  for (int round = 0; round < 100; ++round) {
    const std::string n = std::to_string(round);
    text +=
        "Navigate=Main Web, do-guide.htm\nExpect Shown=Guide\n"
        "Click=GuideClose\nExpect Hidden=Guide\n"
        "Navigate=Main Web, scans.htm\nExpect Allowed\n"
        "Title=Main Web, Scans " + n + "\nExpect Text=Title, Scans " + n + "\n"
        "Status=Main Web, status " + n + "\n"
        "Click=Back\nExpect Address=Main Web, <_Home_>\n"
        "Type=Address, https://example.org/" + n + "\n"
        "Enter=Address\nExpect Address=Main Web, https://example.org/" + n + "\n"
        "Navigate=Main Web, <_Home_>\n"
        "GetValue=Main Web, <_state_>\nExpect Answer=Normal\n";
  }
  return text;
}

void Play(benchmark::State& state, const std::string& text) {
  const TScenario scenario = ParseScenario("bench.scenario", text);
  TScenarioRunner runner(kDemo);
  for (auto _ : state) {
    const TTestResult result = runner.Run(scenario.tests[0]);
    if (!result.Passed()) throw std::runtime_error("the benchmark's scenario failed: " + result.failure->message);
    benchmark::DoNotOptimize(result.steps_run);
  }
  state.counters["events"] = 1000;
}

void BM_Scenario1000Events(benchmark::State& state) { Play(state, ThousandEvents()); }
BENCHMARK(BM_Scenario1000Events)->Unit(benchmark::kMillisecond);

void BM_Scenario1000EventsWith400States(benchmark::State& state) { Play(state, ThousandEventsWithStates()); }
BENCHMARK(BM_Scenario1000EventsWith400States)->Unit(benchmark::kMillisecond);

void BM_ScenarioStartOnly(benchmark::State& state) {
  const TScenario scenario = ParseScenario("bench.scenario", "Test=start\nExpect State=Normal\n");
  TScenarioRunner runner(kDemo);
  for (auto _ : state) benchmark::DoNotOptimize(runner.Run(scenario.tests[0]).steps_run);
}
BENCHMARK(BM_ScenarioStartOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
