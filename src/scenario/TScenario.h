#pragma once
// A scenario file: tests of an Ambrelet, each a list of events (what a
// user, a page or time does) and expectations (what the application then
// shows or asks the desktop for). One line each, "Key=value" with values
// separated by commas, as in project files:
//
//   Scenario=The demo's looks
//   Test=A page link switches to the compact look
//   Navigate=Main Web, do-compact.htm
//   Expect Cancelled
//   Expect State=Compact
//
// docs/authoring/testing.md describes every line.

#include <stdexcept>
#include <string>
#include <vector>

namespace ambrelet {

enum class StepKind {
  // Events.
  Navigate, Frame, Title, Status, Click, Type, Enter, Pick, Command, GetValue, Wait, Resize, Close,
  // Expectations.
  ExpectState, ExpectShown, ExpectHidden, ExpectEnabled, ExpectDisabled, ExpectPlace, ExpectSize,
  ExpectText, ExpectGlobal, ExpectAddress, ExpectCancelled, ExpectAllowed, ExpectStarted,
  ExpectNothingStarted, ExpectOpened, ExpectAnswer, ExpectRefused, ExpectClosed, ExpectMessage,
};

struct TScenarioStep {
  StepKind kind;
  int line = 0;
  // The line as written (trimmed), for messages.
  std::string text;
  // The values between the commas, trimmed; the last one keeps any
  // further commas where the line takes a text.
  std::vector<std::string> args;
  // Wait: milliseconds. Resize, Place, Size: the two numbers.
  long long number = 0, number2 = 0;
  bool IsExpectation() const { return kind >= StepKind::ExpectState; }
};

struct TScenarioTest {
  std::string name;
  int line = 0;
  // The host's command line after the program name.
  std::vector<std::string> arguments;
  // The program file's name (the window's title).
  std::string program = "Builder";
  int screen_width = 1920, screen_height = 1080;
  std::vector<TScenarioStep> steps;
};

struct TScenario {
  std::string path;
  std::string title;  // Scenario=, else the file's name
  std::vector<TScenarioTest> tests;
};

// A line that cannot be read, with the file and line that hold it.
class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(const std::string& file, int line, const std::string& message)
      : std::runtime_error(file + ":" + std::to_string(line) + ": " + message), file_(file), line_(line) {}
  const std::string& File() const { return file_; }
  int Line() const { return line_; }

 private:
  std::string file_;
  int line_;
};

// Reads a scenario from its text (UTF-8, any line ends). Throws
// ScenarioError at the first line it cannot read.
TScenario ParseScenario(const std::string& path, const std::string& text);
// The same from a file; a file that cannot be read is an error at line 0.
TScenario ReadScenario(const std::string& path);

// Every key a scenario line may have, in the order the documentation
// lists them.
std::vector<std::string> ScenarioKeys();

}  // namespace ambrelet
