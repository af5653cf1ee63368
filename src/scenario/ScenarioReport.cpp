/*
 * Turns the results of scenario runs into three report texts: a plain listing for people, TAP
 * version 13, and JUnit XML. Each walks the runs in order and each run's tests in order. A test's
 * failure record is read only when Passed() is false. CountTests supplies the totals and Where the
 * "path:line" location, while YamlQuoted and Xml keep quoted YAML and XML text valid whatever the
 * messages contain.
 */
#include "scenario/ScenarioReport.h"

#include <cstdio>

namespace ambrelet {

namespace {

// The bool adds 1 for every test, or only for failed ones; for example, runs with 2, 0 and 1
// tests, one of them failing, give 3 and 1.
std::size_t CountTests(const std::vector<TScenarioResults>& runs, bool failed_only) {
  std::size_t n = 0;
  for (const auto& run : runs)
    for (const auto& test : run.tests) n += !failed_only || !test.Passed();
  return n;
}

std::string Where(const TScenarioResults& run, const TStepFailure& f) {
  return run.scenario.path + ":" + std::to_string(f.line);
}

// YAML and XML both take a text safely in double quotes once these are
// escaped; control characters would make either invalid.
std::string YamlQuoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    // A quote or backslash gets a backslash before it, so the scalar ends only at the closing
    // quote.
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string Xml(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      // Newline and tab are allowed in XML text and are kept; every other control byte becomes
      // '?'.
      case '\n': case '\t': out += static_cast<char>(c); break;
      default:
        if (c < 0x20) out += '?';
        else out += static_cast<char>(c);
    }
  }
  return out;
}

std::string Seconds(double s) {
  char text[32];
  // Three decimals, as JUnit's time attribute takes them: 1.5 gives "1.500".
  std::snprintf(text, sizeof text, "%.3f", s);
  return text;
}

}  // namespace

std::string PeopleReport(const std::vector<TScenarioResults>& runs) {
  std::string out;
  for (const auto& run : runs) {
    out += run.scenario.path + ": " + run.scenario.title + "\n";
    for (const auto& test : run.tests) {
      if (test.Passed()) {
        out += "  ok    " + test.name + "\n";
        continue;
      }
      const TStepFailure& f = *test.failure;
      out += "  FAIL  " + test.name + "\n";
      out += "        " + Where(run, f) + ": " + f.step + "\n";
      out += "        " + f.message + "\n";
      if (f.compared) {
        out += "          expected: " + f.expected + "\n";
        out += "          actual:   " + f.actual + "\n";
      }
      if (!f.trace.empty()) {
        out += "        what the step did:\n";
        for (const auto& line : f.trace) out += "          " + line + "\n";
      }
    }
  }
  const std::size_t total = CountTests(runs, false), failed = CountTests(runs, true);
  // One test reads "1 test: 1 passed, 0 failed"; any other count takes "tests".
  out += "\n" + std::to_string(total) + (total == 1 ? " test: " : " tests: ") + std::to_string(total - failed) +
         " passed, " + std::to_string(failed) + " failed\n";
  return out;
}

std::string TapReport(const std::vector<TScenarioResults>& runs) {
  // The plan line comes before any point, so every test is counted first; no tests gives "1..0".
  std::string out = "TAP version 13\n1.." + std::to_string(CountTests(runs, false)) + "\n";
  int number = 0;
  for (const auto& run : runs) {
    for (const auto& test : run.tests) {
      // Points are numbered from 1 across all runs, continuing from one run into the next.
      ++number;
      // "#" would start a directive in the description.
      std::string name = run.scenario.title + ": " + test.name;
      for (char& c : name) if (c == '#') c = '-';
      out += (test.Passed() ? "ok " : "not ok ") + std::to_string(number) + " - " + name + "\n";
      if (test.Passed()) continue;
      const TStepFailure& f = *test.failure;
      // The YAML block sits between "  ---" and "  ..." under its "not ok" line, as TAP 13
      // diagnostics.
      out += "  ---\n";
      out += "  message: " + YamlQuoted(f.message) + "\n";
      out += "  at: " + YamlQuoted(Where(run, f)) + "\n";
      out += "  step: " + YamlQuoted(f.step) + "\n";
      if (f.compared) {
        out += "  expected: " + YamlQuoted(f.expected) + "\n";
        out += "  actual: " + YamlQuoted(f.actual) + "\n";
      }
      if (!f.trace.empty()) {
        out += "  trace:\n";
        for (const auto& line : f.trace) out += "    - " + YamlQuoted(line) + "\n";
      }
      out += "  ...\n";
    }
  }
  return out;
}

std::string JUnitReport(const std::vector<TScenarioResults>& runs) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  out += "<testsuites tests=\"" + std::to_string(CountTests(runs, false)) + "\" failures=\"" +
         std::to_string(CountTests(runs, true)) + "\">\n";
  for (const auto& run : runs) {
    // The suite's failure count and summed time are worked out first, because they are attributes
    // of the opening tag.
    std::size_t failures = 0;
    double seconds = 0;
    for (const auto& test : run.tests) {
      failures += !test.Passed();
      seconds += test.seconds;
    }
    out += "  <testsuite name=\"" + Xml(run.scenario.title) + "\" file=\"" + Xml(run.scenario.path) +
           "\" tests=\"" + std::to_string(run.tests.size()) + "\" failures=\"" + std::to_string(failures) +
           "\" errors=\"0\" time=\"" + Seconds(seconds) + "\">\n";
    for (const auto& test : run.tests) {
      out += "    <testcase classname=\"" + Xml(run.scenario.title) + "\" name=\"" + Xml(test.name) + "\" file=\"" +
             Xml(run.scenario.path) + "\" line=\"" + std::to_string(test.line) + "\" time=\"" + Seconds(test.seconds) + "\"";
      // A passing test closes an empty element; a failing one leaves it open for its <failure>.
      if (test.Passed()) {
        out += "/>\n";
        continue;
      }
      const TStepFailure& f = *test.failure;
      // The failure's text repeats the people report's details and is escaped as a whole.
      std::string body = Where(run, f) + ": " + f.step + "\n" + f.message + "\n";
      if (f.compared) body += "expected: " + f.expected + "\nactual:   " + f.actual + "\n";
      for (const auto& line : f.trace) body += line + "\n";
      // "expectation" marks a failed comparison of expected and actual; "step" marks any other
      // failure.
      out += ">\n      <failure message=\"" + Xml(f.message) + "\" type=\"" + (f.compared ? "expectation" : "step") +
             "\">" + Xml(body) + "</failure>\n    </testcase>\n";
    }
    out += "  </testsuite>\n";
  }
  out += "</testsuites>\n";
  return out;
}

}  // namespace ambrelet
