#pragma once
// The one command-line parser of the ambrelet tool. Every command declares
// its options here, so they all accept the same forms: "--name value",
// "--name=value", "-x value", flags, "--" before names that start with "-",
// and "-h"/"--help". Options a command does not declare are refused.
// Messages go to stderr as "ambrelet <command>: ...".

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ambrelet::cli {

class Args {
 public:
  Args(std::string command, std::string usage) : command_(std::move(command)), usage_(std::move(usage)) {}
  // For a command with actions ("archive list"): an option the action does
  // not take is refused as "archive list has no option '--x'".
  Args(std::string command, std::string action, std::string usage)
      : command_(std::move(command)), action_(std::move(action)), usage_(std::move(usage)) {}

  void Flag(const std::string& name, char short_name, bool* out) { options_.push_back({name, short_name, out, nullptr, {}}); }
  void Value(const std::string& name, char short_name, std::string* out) {
    options_.push_back({name, short_name, nullptr, out, {}});
  }
  // A value that must be one of choices; anything else is refused as
  // "unknown <name> 'x' (a, b or c)".
  void Choice(const std::string& name, char short_name, std::string* out, std::vector<std::string> choices) {
    options_.push_back({name, short_name, nullptr, out, std::move(choices)});
  }
  // How many positional arguments the command takes.
  void Positional(std::size_t min, std::size_t max, std::string what) {
    min_ = min;
    max_ = max;
    what_ = std::move(what);
  }

  // Parses args. Answers an exit status when the command must stop here
  // (0 after --help, 2 after a wrong command line), nothing otherwise.
  std::optional<int> Parse(const std::vector<std::string>& args);
  // The same without printing: false and a message for a wrong command
  // line; help tells that -h or --help was given.
  bool Scan(const std::vector<std::string>& args, std::string& error, bool& help);
  const std::vector<std::string>& Rest() const { return rest_; }
  // Whether the option was on the command line (also with an empty value).
  bool Given(const std::string& name) const;

  // "ambrelet <command>: message" on stderr; answer the exit status.
  int Fail(const std::string& message) const;           // 1
  int Usage(const std::string& message) const;          // 2, with the usage text
  void Warn(const std::string& message) const;
  const std::string& Command() const { return command_; }

 private:
  struct Option {
    std::string name;  // without "--"
    char short_name;   // 0 when none
    bool* flag;
    std::string* value;
    std::vector<std::string> choices;  // empty: any value
  };
  const Option* Find(const std::string& name, char short_name) const;

  std::string command_;
  std::string action_;
  std::string usage_;
  std::vector<Option> options_;
  std::vector<std::string> rest_;
  std::vector<std::string> given_;
  std::size_t min_ = 0, max_ = static_cast<std::size_t>(-1);
  std::string what_;
};

}  // namespace ambrelet::cli
