/*
 * Matches a command line against the options a command declared. Scan walks the arguments once and
 * writes each option's value through the pointer given to Flag, Value or Choice. Words that are
 * not options go to rest_, and the long names of options seen go to given_. Parse wraps Scan and
 * prints the help text or the error. Fail, Usage and Warn prefix messages with the command name.
 * The caller's variables must still exist when Scan runs.
 */
#include "apps/ambrelet/Args.h"

#include <algorithm>

#include "apps/ambrelet/Commands.h"

namespace ambrelet::cli {
namespace {

// "a, b or c"
std::string Alternatives(const std::vector<std::string>& words) {
  // Joins the words with commas and puts "or" before the last one: {"a","b","c"} gives "a, b or
  // c", {"a"} gives "a", and an empty list gives "".
  std::string text;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += i + 1 == words.size() ? " or " : ", ";
    text += words[i];
  }
  return text;
}

}  // namespace

const Args::Option* Args::Find(const std::string& name, char short_name) const {
  for (const auto& o : options_) {
    // An empty name or a zero letter never matches, so "-x" finds options only by their letter.
    // The first declared option that matches wins.
    if ((!name.empty() && o.name == name) || (short_name && o.short_name == short_name)) return &o;
  }
  return nullptr;
}

bool Args::Scan(const std::vector<std::string>& args, std::string& error, bool& help) {
  // Clearing rest_ and given_ lets the same Args scan again. Values already written into the
  // caller's variables are not reset.
  rest_.clear();
  given_.clear();
  help = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Help ends the scan with success wherever it appears. The arguments after it are never
    // checked.
    if (a == "-h" || a == "--help") {
      help = true;
      return true;
    }
    // Everything after "--" is positional, even words such as "-x".
    if (a == "--") {
      rest_.insert(rest_.end(), args.begin() + static_cast<long>(i) + 1, args.end());
      break;
    }
    // A lone "-" and any word not starting with '-' are positional.
    if (a.size() < 2 || a[0] != '-') {
      rest_.push_back(a);
      continue;
    }
    std::string name;
    char short_name = 0;
    std::optional<std::string> inline_value;
    if (a.rfind("--", 0) == 0) {
      name = a.substr(2);
      const auto eq = name.find('=');
      if (eq != std::string::npos) {
        inline_value = name.substr(eq + 1);
        name.erase(eq);
      }
    } else if (a.size() == 2) {
      short_name = a[1];
    }
    const Option* o = name.empty() && !short_name ? nullptr : Find(name, short_name);
    if (!o) {
      // The inline value is left out of the message: "--levle=3" is reported as '--levle'.
      const std::string shown = "'" + (inline_value ? a.substr(0, a.find('=')) : a) + "'";
      error = action_.empty() ? "unknown option " + shown : command_ + " " + action_ + " has no option " + shown;
      return false;
    }
    // The long name is recorded even when the letter was used, so Given takes long names.
    given_.push_back(o->name);
    if (o->flag) {
      if (inline_value) {
        error = "--" + o->name + " takes no value";
        return false;
      }
      *o->flag = true;
    } else if (inline_value) {
      *o->value = *inline_value;
    } else if (i + 1 < args.size()) {
      *o->value = args[++i];
    } else {
      error = a + " needs a value";
      return false;
    }
    // Only values are checked. For example, "--level=max" against none, fastest, default and
    // maximum gives "unknown level 'max' (none, fastest, default or maximum)".
    if (o->value && !o->choices.empty() &&
        std::find(o->choices.begin(), o->choices.end(), *o->value) == o->choices.end()) {
      error = "unknown " + o->name + " '" + *o->value + "' (" + Alternatives(o->choices) + ")";
      return false;
    }
  }
  if (rest_.size() < min_) {
    error = what_.empty() ? "too few arguments" : "needs " + what_;
    return false;
  }
  if (rest_.size() > max_) {
    // rest_[max_] is the first argument too many: with max 1, "a b" names 'b'.
    error = "too many arguments (" + rest_[max_] + ")";
    return false;
  }
  return true;
}

bool Args::Given(const std::string& name) const {
  return std::find(given_.begin(), given_.end(), name) != given_.end();
}

std::optional<int> Args::Parse(const std::vector<std::string>& args) {
  std::string error;
  bool help = false;
  if (!Scan(args, error, help)) return Usage(error);
  if (help) {
    std::fputs(usage_.c_str(), stdout);
    return kExitOk;
  }
  return std::nullopt;
}

int Args::Fail(const std::string& message) const {
  std::fprintf(stderr, "ambrelet %s: %s\n", command_.c_str(), message.c_str());
  return kExitFailure;
}

int Args::Usage(const std::string& message) const {
  std::fprintf(stderr, "ambrelet %s: %s\n\n%s", command_.c_str(), message.c_str(), usage_.c_str());
  return kExitUsage;
}

void Args::Warn(const std::string& message) const {
  std::fprintf(stderr, "ambrelet %s: warning: %s\n", command_.c_str(), message.c_str());
}

}  // namespace ambrelet::cli
