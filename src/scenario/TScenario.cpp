/*
 * Turns a scenario's text into a TScenario. Parser reads the text line by line, skips blank lines
 * and lines starting with '#', and sends each Key=value line to one of three places: the
 * scenario's own keys (Scenario=, Test=, end), a test's options (Arguments=, Program=, Screen=),
 * or, through the kSteps table, a step whose value form the table fixes. A test stays open in
 * test_ from its Test= line until the next Test=, an end line or the end of the text, and Finish
 * files it only when it holds an expectation. Every problem throws ScenarioError with the file and
 * line, so reading stops at the first bad line.
 */
#include "scenario/TScenario.h"

#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "base/Text.h"

namespace ambrelet {

namespace {

// How a line's value is read.
enum class Values {
  None,      // no value
  Parts,     // exactly `count` values; the last one keeps its commas
  AtLeast,   // `count` or more values
  Number,    // one whole number
  Duration,  // milliseconds: "250", "250ms", "1.5s"
  Numbers,   // a name and two whole numbers (count 3) or two numbers (count 2)
};

// One row per step key: the key as written in messages and in ScenarioKeys, the step it makes, and
// how its value is read; count is read only for Parts and Numbers.
struct LineSpec {
  const char* key;
  StepKind kind;
  Values values;
  int count;
  const char* wants;  // what the value holds, for messages
};

// Order matters: ScenarioKeys lists keys in this order, and FindStep returns the first row whose
// normalised key matches, so "expect   STATE" finds the "Expect State" row.
const LineSpec kSteps[] = {
    {"Navigate", StepKind::Navigate, Values::Parts, 2, "view, address"},
    {"Frame", StepKind::Frame, Values::Parts, 3, "view, frame name, address"},
    {"Title", StepKind::Title, Values::Parts, 2, "view, title"},
    {"Status", StepKind::Status, Values::Parts, 2, "view, status text"},
    {"Click", StepKind::Click, Values::Parts, 1, "button"},
    {"Type", StepKind::Type, Values::Parts, 2, "edit field, text"},
    {"Enter", StepKind::Enter, Values::Parts, 1, "edit field"},
    {"Pick", StepKind::Pick, Values::Parts, 2, "address bar, address"},
    {"Command", StepKind::Command, Values::Parts, 2, "view, target, command[, parameter]"},
    {"GetValue", StepKind::GetValue, Values::Parts, 2, "view, text"},
    {"Wait", StepKind::Wait, Values::Duration, 1, "a time (250, 250ms, 1.5s)"},
    {"Resize", StepKind::Resize, Values::Numbers, 2, "width, height"},
    {"Close", StepKind::Close, Values::None, 0, ""},
    {"Expect State", StepKind::ExpectState, Values::Parts, 1, "state name"},
    {"Expect Shown", StepKind::ExpectShown, Values::Parts, 1, "object"},
    {"Expect Hidden", StepKind::ExpectHidden, Values::Parts, 1, "object"},
    {"Expect Enabled", StepKind::ExpectEnabled, Values::Parts, 1, "object"},
    {"Expect Disabled", StepKind::ExpectDisabled, Values::Parts, 1, "object"},
    {"Expect Place", StepKind::ExpectPlace, Values::Numbers, 3, "object, left, top"},
    {"Expect Size", StepKind::ExpectSize, Values::Numbers, 3, "object, width, height"},
    {"Expect Text", StepKind::ExpectText, Values::Parts, 2, "object, text"},
    {"Expect Global", StepKind::ExpectGlobal, Values::Parts, 2, "variable, value"},
    {"Expect Address", StepKind::ExpectAddress, Values::Parts, 2, "view, address"},
    {"Expect Cancelled", StepKind::ExpectCancelled, Values::None, 0, ""},
    {"Expect Allowed", StepKind::ExpectAllowed, Values::None, 0, ""},
    {"Expect Started", StepKind::ExpectStarted, Values::AtLeast, 1, "program[, argument...]"},
    {"Expect Nothing Started", StepKind::ExpectNothingStarted, Values::None, 0, ""},
    {"Expect Opened", StepKind::ExpectOpened, Values::Parts, 1, "document or address"},
    {"Expect Answer", StepKind::ExpectAnswer, Values::Parts, 1, "text"},
    {"Expect Refused", StepKind::ExpectRefused, Values::None, 0, ""},
    {"Expect Closed", StepKind::ExpectClosed, Values::None, 0, ""},
    {"Expect Message", StepKind::ExpectMessage, Values::Parts, 1, "text"},
};

// Keys compare ignoring case and runs of spaces ("expect  state").
std::string KeyForm(const std::string& key) {
  std::string out;
  for (char c : key) {
    if (c == ' ' || c == '\t') {
      // A space or tab adds one space only after a non-space, so leading blanks vanish and runs
      // collapse: "  Expect \t State " becomes "expect state" once the trailing space is dropped
      // below.
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

const LineSpec* FindStep(const std::string& key) {
  const std::string form = KeyForm(key);
  for (const LineSpec& spec : kSteps) {
    if (KeyForm(spec.key) == form) return &spec;
  }
  return nullptr;
}

// Splits at the first `parts - 1` commas (all of them when parts is 0).
std::vector<std::string> SplitValues(const std::string& value, std::size_t parts) {
  std::vector<std::string> out;
  std::size_t from = 0;
  // With parts 2, "Main, a, b" splits once and keeps "a, b" as the last value; with 0 every comma
  // splits. A value without commas, even an empty one, still gives one element, so the result is
  // never empty.
  while (parts == 0 || out.size() + 1 < parts) {
    const auto comma = value.find(',', from);
    if (comma == std::string::npos) break;
    out.push_back(Trim(value.substr(from, comma - from)));
    from = comma + 1;
  }
  out.push_back(Trim(value.substr(from)));
  return out;
}

bool WholeNumber(const std::string& text, long long& out) {
  // Twelve characters at most keeps n far inside long long; only a leading minus is accepted as a
  // sign, so "+5", "5 " and a lone "-" fail.
  if (text.empty() || text.size() > 12) return false;
  std::size_t i = text[0] == '-' ? 1 : 0;
  if (i == text.size()) return false;
  long long n = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    n = n * 10 + (text[i] - '0');
  }
  out = text[0] == '-' ? -n : n;
  return true;
}

bool Duration(const std::string& text, long long& ms) {
  // The text is lowercased and its blanks collapsed first, so "1.5 S" reads like "1.5s".
  std::string t = KeyForm(text);
  std::string number = t;
  double scale = 1;
  // "ms" is tested before "s" because "250ms" also ends with "s".
  if (t.ends_with("ms")) {
    number = Trim(t.substr(0, t.size() - 2));
  } else if (t.ends_with("s")) {
    number = Trim(t.substr(0, t.size() - 1));
    scale = 1000;
  }
  if (number.empty() || number.size() > 12) return false;
  bool dot = false;
  // One dot is allowed; a second one falls to the digit test and fails.
  for (char c : number) {
    if (c == '.' && !dot) dot = true;
    else if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  // A lone dot passes the loop but holds no digit for stod to read.
  if (number == ".") return false;
  // Rounds to the nearest millisecond: "1.5s" gives 1.5 * 1000 + 0.5 = 1500.5, truncated to 1500;
  // a bare "250" keeps scale 1.
  ms = static_cast<long long>(std::stod(number) * scale + 0.5);
  return true;
}

// Holds the scenario being built, the test still open and the number of the line being read; line_
// counts every line, including blank and comment lines, so errors point at the real line.
class Parser {
 public:
  explicit Parser(std::string path) { scenario_.path = std::move(path); }

  TScenario Parse(const std::string& text) {
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
      ++line_;
      // The UTF-8 byte order mark is dropped from the first line; otherwise it would become part
      // of the first key.
      if (line_ == 1 && raw.starts_with("\xEF\xBB\xBF")) raw.erase(0, 3);
      // Dropping a trailing carriage return lets files with CRLF line ends read like LF ones.
      if (!raw.empty() && raw.back() == '\r') raw.pop_back();
      const std::string trimmed = Trim(raw);
      if (trimmed.empty() || trimmed[0] == '#') continue;
      Line(trimmed);
    }
    // The last test needs no end line; Finish files it here with the same check for an
    // expectation.
    Finish();
    if (scenario_.tests.empty()) Fail(line_, "the scenario holds no Test= line");
    // Without Scenario=, the title is the last part of the path: "tests/looks.scenario" gives
    // "looks.scenario".
    if (scenario_.title.empty()) {
      const auto slash = scenario_.path.find_last_of('/');
      scenario_.title = slash == std::string::npos ? scenario_.path : scenario_.path.substr(slash + 1);
    }
    return std::move(scenario_);
  }

 private:
  [[noreturn]] void Fail(int line, const std::string& message) const {
    throw ScenarioError(scenario_.path, line, message);
  }

  void Line(const std::string& text) {
    const auto eq = text.find('=');
    // Without '=', substr(0, npos) keeps the whole text as the key and the value stays empty.
    const std::string key = Trim(text.substr(0, eq));
    const bool has_value = eq != std::string::npos;
    const std::string value = has_value ? Trim(text.substr(eq + 1)) : std::string();
    const std::string form = KeyForm(key);

    if (form == "scenario") {
      // Scenario= is rejected once any Test= has been read; before that, a second one overwrites
      // the title.
      if (test_ || !scenario_.tests.empty()) Fail(line_, "Scenario= belongs before the first Test=");
      scenario_.title = value;
      return;
    }
    if (form == "test") {
      // Test= closes the previous test first, so that test's expectation check runs before the new
      // test opens.
      Finish();
      if (value.empty()) Fail(line_, "a test needs a name: Test=<what it shows>");
      test_ = TScenarioTest{};
      test_->name = value;
      test_->line = line_;
      return;
    }
    if (form == "end") {
      if (!test_) Fail(line_, "'end' without a Test= to close");
      Finish();
      return;
    }
    // Every other key belongs to a test; after an end line this also rejects steps until the next
    // Test=.
    if (!test_) Fail(line_, "'" + text + "' comes before the first Test=");
    if (form == "arguments" || form == "program" || form == "screen") {
      Option(form, value);
      return;
    }
    const LineSpec* spec = FindStep(key);
    if (spec == nullptr) {
      Fail(line_, "unknown line '" + key + "'" +
                      (form.starts_with("expect") ? " (see the expectations in docs/authoring/testing.md)"
                                                  : " (an event, an Expect line, Test=, Arguments=, Program= or Screen=)"));
    }
    Step(*spec, text, has_value, value);
  }

  void Option(const std::string& form, const std::string& value) {
    // Options must come before the first step, but they may repeat among themselves and the last
    // one wins.
    if (!test_->steps.empty()) Fail(line_, "Arguments=, Program= and Screen= come before the test's first step");
    if (form == "arguments") {
      test_->arguments.clear();
      // Arguments= replaces the list rather than adding to it: "a, b c" gives {"a", "b c"}, and an
      // empty value leaves no arguments.
      if (!value.empty()) test_->arguments = SplitValues(value, 0);
    } else if (form == "program") {
      // The runner appends this name to the project folder, so a value containing a slash is
      // refused.
      if (value.empty() || value.find('/') != std::string::npos) Fail(line_, "Program= takes a file name");
      test_->program = value;
    } else {
      const auto parts = SplitValues(value, 0);
      long long w = 0, h = 0;
      // "Screen=1280, 720" passes; "1280", "0, 720" and "1280, 720, 1" fail.
      if (parts.size() != 2 || !WholeNumber(parts[0], w) || !WholeNumber(parts[1], h) || w <= 0 || h <= 0)
        Fail(line_, "Screen= takes width, height (two numbers above 0)");
      test_->screen_width = static_cast<int>(w);
      test_->screen_height = static_cast<int>(h);
    }
  }

  void Step(const LineSpec& spec, const std::string& text, bool has_value, const std::string& value) {
    TScenarioStep step;
    step.kind = spec.kind;
    step.line = line_;
    step.text = text;
    // For Wait, usage reads "Wait=a time (250, 250ms, 1.5s)"; wrong appends it to each message and
    // never returns, because Fail throws.
    const std::string usage = std::string(spec.key) + (spec.values == Values::None ? "" : "=" + std::string(spec.wants));
    auto wrong = [&](const std::string& why) { Fail(line_, why + ": write " + usage); };
    switch (spec.values) {
      case Values::None:
        if (has_value && !value.empty()) wrong(std::string(spec.key) + " takes no value");
        break;
      case Values::Parts:
        // Splitting stops at count values, so Parts never yields more; "Type=Name, a, b" keeps "a,
        // b" as the text.
        step.args = SplitValues(value, static_cast<std::size_t>(spec.count));
        if (static_cast<int>(step.args.size()) != spec.count) wrong("too few values");
        // Every value but a text at the end must be there.
        for (std::size_t i = 0; i + (spec.count > 1 ? 1 : 0) < step.args.size(); ++i) {
          // With count 1 the single value is checked; with more values the last is skipped, so
          // "Title=Main Web," passes with an empty title, while "Click=" fails unless the kind
          // accepts empty values.
          if (step.args[i].empty() && !AllowsEmpty(spec.kind)) wrong("a value is missing");
        }
        break;
      case Values::AtLeast:
        step.args = SplitValues(value, 0);
        // SplitValues never returns an empty list, so this only requires the program name; later
        // arguments may be empty.
        if (step.args.empty() || step.args[0].empty()) wrong("the program is missing");
        break;
      case Values::Number:
        if (!WholeNumber(value, step.number)) wrong("not a whole number");
        break;
      case Values::Duration:
        if (!Duration(value, step.number)) wrong("not a time");
        break;
      case Values::Numbers: {
        step.args = SplitValues(value, 0);
        // Count 3 means a name comes first: "Expect Size=Logo, 40, 20" gives number 40 and number2
        // 20. Resize has no name, so its numbers start at index zero.
        const std::size_t first = spec.count == 3 ? 1 : 0;
        if (step.args.size() != static_cast<std::size_t>(spec.count) || (first == 1 && step.args[0].empty()) ||
            !WholeNumber(step.args[first], step.number) || !WholeNumber(step.args[first + 1], step.number2))
          wrong("expected " + std::string(spec.wants));
        if (spec.kind == StepKind::Resize && (step.number <= 0 || step.number2 <= 0))
          wrong("a window is at least 1 by 1");
        break;
      }
    }
    test_->steps.push_back(std::move(step));
  }

  // An answer and a message may be empty texts; names may not.
  static bool AllowsEmpty(StepKind kind) { return kind == StepKind::ExpectAnswer || kind == StepKind::ExpectMessage; }

  void Finish() {
    // Does nothing without an open test, so an end line and the end of the text can both call it
    // safely after a Test= has been closed.
    if (!test_) return;
    bool checks = false;
    for (const auto& step : test_->steps) checks = checks || step.IsExpectation();
    if (!checks) Fail(test_->line, "test '" + test_->name + "' checks nothing: give it an Expect line");
    scenario_.tests.push_back(std::move(*test_));
    test_.reset();
  }

  TScenario scenario_;
  std::optional<TScenarioTest> test_;
  int line_ = 0;
};

}  // namespace

TScenario ParseScenario(const std::string& path, const std::string& text) { return Parser(path).Parse(text); }

TScenario ReadScenario(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ScenarioError(path, 0, "cannot read the file");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Binary mode keeps carriage returns in the text; Parse removes them one line at a time.
  return ParseScenario(path, text);
}

std::vector<std::string> ScenarioKeys() {
  // The scenario's own keys come first, then each step key in table order.
  std::vector<std::string> keys = {"Scenario", "Test", "Arguments", "Program", "Screen", "end"};
  for (const LineSpec& spec : kSteps) keys.emplace_back(spec.key);
  return keys;
}

}  // namespace ambrelet
