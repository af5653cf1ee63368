/*
 * Runs the second warning pass over a project that the line pass has already summarised. The
 * ProgramCheck constructor builds a lookup order of objects, a list of names for suggestions and
 * the first value of each global. Run then checks each action's target, command and parameter, and
 * each scan's source. It goes on to check start pages that are local files, Button, Panel and
 * Toolweb objects that no state places, and action lists that can run themselves again. Every
 * finding is appended to the caller's out vector. CheckProjectWarnings puts these after the line
 * pass's warnings and stable-sorts everything by line.
 */
#include "runtime/ProgramCheck.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "base/FileLookup.h"
#include "base/Text.h"
#include "behaviour/TBHookAction.h"
#include "project/ObjectKinds.h"
#include "runtime/ControlCommands.h"

namespace ambrelet {

namespace fs = std::filesystem;

namespace {

// This is the largest size_t, used as the "no object" index returned by Find.
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

std::string DidYouMean(const std::string& near) {
  return near.empty() ? std::string() : " (did you mean " + Quoted(near) + "?)";
}

// Gives the column where the value starts on a 1-based line. A line outside the file, such as 0,
// gives column 1.
int ColumnAt(const Lines& lines, int line) {
  return line > 0 && line <= static_cast<int>(lines.size()) ? ValueColumn(lines[static_cast<std::size_t>(line - 1)]) : 1;
}

class ProgramCheck {
 public:
  // order_ lists the Fixed-role objects first, then every other object that has a name, so a
  // case-insensitive Find prefers the host's objects. names_ then gains each fixed name that is
  // not already present, so suggestions can offer host objects that have no block in the file.
  ProgramCheck(const Lines& lines, const ProjectCheckResult& r, const std::string& folder,
               std::vector<CheckDiagnostic>& out)
      : lines_(lines), r_(r), folder_(folder), out_(out) {
    // The host registers its own objects first; a lookup finds the first
    // name that matches ignoring case.
    for (std::size_t i = 0; i < r.objects.size(); ++i) {
      if (FindKind(r.objects[i].kind)->role == KindRole::Fixed) order_.push_back(i);
    }
    for (std::size_t i = 0; i < r.objects.size(); ++i) {
      if (FindKind(r.objects[i].kind)->role != KindRole::Fixed && !r.objects[i].name.empty()) order_.push_back(i);
    }
    for (std::size_t i : order_) names_.push_back(r.objects[i].name);
    for (const KindSpec& kind : ObjectKinds()) {
      if (kind.role == KindRole::Fixed && std::find(names_.begin(), names_.end(), kind.fixed_name) == names_.end()) {
        names_.emplace_back(kind.fixed_name);
      }
    }
    // Global lines are 1-based. When a global is defined twice, the first definition's value is
    // kept.
    for (const auto& g : r.globals) {
      const std::string& line = lines[static_cast<std::size_t>(g.line - 1)];
      if (!globals_.contains(g.name)) globals_[g.name] = ValueOf(line);
    }
  }

  // Out receives the findings in this order: per action, the scan source and then the action,
  // followed by the start pages, unplaced controls and recursion. Only CheckProjectWarnings sorts
  // them afterwards.
  void Run() {
    for (const ActionSummary& action : r_.actions) {
      if (action.where == ActionSummary::Where::Scan) CheckSource(action);
      CheckAction(action);
    }
    CheckStartPages();
    CheckUnplaced();
    CheckRecursion();
  }

 private:
  // The column comes from where the value starts on the warned line.
  void Warn(int line, std::string_view code, std::string message) {
    out_.push_back({line, std::move(message), std::string(code), ColumnAt(lines_, line)});
  }

  // The object a target finds; kNone when none. Fixed objects have no
  // summary when the file has no block of their kind.
  std::size_t Find(const std::string& name) const {
    // The search is linear and case-insensitive. When two names differ only in case, the one
    // earlier in order_ wins.
    for (std::size_t i : order_) {
      if (SameText(r_.objects[i].name, name)) return i;
    }
    return kNone;
  }

  // The targets "Main Dialog" and "Main Web" resolve to their kinds even when no object of theirs
  // is summarised. An empty result means the target names nothing. The results are static, so the
  // returned reference stays valid.
  const std::string& KindOfTarget(const std::string& target) const {
    static const std::string none;
    static const std::string main_dialog = "MainDialog", main_web = "Web";
    const std::size_t i = Find(target);
    if (i != kNone) return r_.objects[i].kind;
    if (SameText(target, "Main Dialog")) return main_dialog;
    if (SameText(target, "Main Web")) return main_web;
    return none;
  }

  bool HasList(std::size_t object, const std::string& name) const {
    // A target with no summary has no action lists.
    if (object == kNone) return false;
    for (const auto& l : r_.objects[object].lists) {
      if (SameText(l.name, name)) return true;
    }
    return false;
  }

  // The built-in commands of a kind, as the dispatch tries them; the host's
  // own objects take them only under their exact names.
  static std::vector<std::string> CommandsOf(const std::string& kind) {
    const KindSpec* spec = FindKind(kind);
    // A Fixed kind's commands are listed in the table under its fixed name; every other kind's
    // commands are listed under the kind name.
    const std::string table = spec != nullptr && spec->role == KindRole::Fixed ? std::string(spec->fixed_name) : kind;
    std::vector<std::string> names;
    for (const CommandDoc& c : BuiltInCommands()) {
      if (c.target == table) names.emplace_back(c.name);
    }
    return names;
  }

  // Checks run in the order the dispatch resolves an action. First come a missing target and an
  // unknown target. An action with no command is then fine. An action list of the target wins over
  // built-in commands. A Fixed object reached by a different spelling cannot take built-in
  // commands. A known built-in then has its parameter checked. Anything else is an unknown
  // command, with suggestions drawn from both the commands and the lists.
  void CheckAction(const ActionSummary& a) {
    if (a.target.empty()) {
      if (!a.command.empty()) {
        Warn(a.command_line, "unknown-target", "the command " + Quoted(a.command) + " has no Target: it does nothing");
      }
      return;
    }
    const std::string& kind = KindOfTarget(a.target);
    if (kind.empty()) {
      Warn(a.target_line, "unknown-target",
           "the Target " + Quoted(a.target) + " names no object: the action does nothing" +
               DidYouMean(NearestName(a.target, names_)));
      return;
    }
    if (a.command.empty()) return;
    const std::size_t object = Find(a.target);
    if (HasList(object, a.command)) return;
    std::vector<std::string> commands = CommandsOf(kind);
    const KindSpec* spec = FindKind(kind);
    const bool fixed = spec->role == KindRole::Fixed;
    if (fixed && a.target != spec->fixed_name) {
      // Found by name for its action lists, but built-in commands go only
      // to the exact spelling.
      if (std::find(commands.begin(), commands.end(), a.command) != commands.end()) {
        Warn(a.target_line, "unknown-target",
             "the Target " + Quoted(a.target) + " must be spelt " + Quoted(std::string(spec->fixed_name)) +
                 " exactly for its command " + Quoted(a.command) + ": the action does nothing");
        return;
      }
    }
    if (std::find(commands.begin(), commands.end(), a.command) != commands.end()) {
      CheckParameter(a);
      return;
    }
    std::vector<std::string> known = commands;
    if (object != kNone) {
      for (const auto& l : r_.objects[object].lists) known.push_back(l.name);
    }
    // For example this reads "a Button" for an ordinary kind, and the quoted fixed name for a host
    // object.
    const std::string what = fixed ? Quoted(std::string(spec->fixed_name)) : "a " + kind;
    Warn(a.command_line, "unknown-command",
         "the command " + Quoted(a.command) + " is no command of " + what + " and names none of " +
             (fixed ? "its" : Quoted(a.target) + "'s") + " action lists: the action does nothing" +
             DidYouMean(NearestName(a.command, known)));
  }

  // Parameters that name a state or a file, when they hold no variable.
  void CheckParameter(const ActionSummary& a) {
    // A "<_" variable marker means the value is only known at run time, so nothing is checked.
    if (Contains(a.parameter, "<_")) return;
    if (a.command == "Set State" || a.command == "Change State") {
      // Only the text before the first comma names the state. For example "Small,1" checks
      // "Small", and a parameter without a comma is checked whole.
      const std::string state = a.parameter.substr(0, a.parameter.find(','));
      std::vector<std::string> states;
      for (const auto& s : r_.states) states.push_back(s.name);
      if (std::find_if(states.begin(), states.end(), [&](const std::string& s) { return SameText(s, state); }) ==
          states.end()) {
        // This falls back to the command's line when the action has no parameter line.
        Warn(a.parameter_line != 0 ? a.parameter_line : a.command_line, "unknown-state",
             Quoted(a.command) + " names the state " + Quoted(state) + ", which does not exist: the action does nothing" +
                 DidYouMean(NearestName(state, states)));
      }
    }
    if (a.command == "Navigate Local" && !folder_.empty() && !a.parameter.empty()) {
      // folder_ already ends in '/', so "pages/a.html" joins to a path below the project folder.
      // The error_code keeps is_regular_file from throwing, and any failure counts as missing.
      const std::string file = ResolveLocalPath(folder_ + a.parameter);
      std::error_code ec;
      if (!fs::is_regular_file(file, ec)) {
        Warn(a.parameter_line, "missing-page", "the page " + Quoted(a.parameter) + " that \"Navigate Local\" opens does not exist below the project folder");
      }
    }
  }

  void CheckSource(const ActionSummary& scan) {
    // A source that any of the three predicates accepts is fine. Anything else, including an empty
    // source, is warned about with the full list of sources and the nearest one.
    if (TBHookAction::TakesUrls(scan.source) || TBHookAction::TakesStatus(scan.source) ||
        TBHookAction::TakesTitles(scan.source)) {
      return;
    }
    std::vector<std::string> sources(std::begin(TBHookAction::kSources), std::end(TBHookAction::kSources));
    std::string list;
    for (const auto& s : sources) list += (list.empty() ? "" : ", ") + s;
    Warn(scan.source_line != 0 ? scan.source_line : scan.line, "scan-source",
         (scan.source.empty() ? std::string("the scan has no Source") : "the scan Source " + Quoted(scan.source) + " watches nothing") +
             ": it never fires; the sources are " + list + DidYouMean(NearestName(scan.source, sources)));
  }

  // A start page on this machine: file:// addresses and absolute paths,
  // once <_currentdir_> and the global variables are put in.
  std::optional<std::string> LocalFile(std::string page) const {
    // Each round replaces the first marker. A value that itself holds "<_" is expanded in a later
    // round. After at most 8 rounds, a marker that is left over, an unclosed marker or an unknown
    // name gives nullopt, and then the page is not checked.
    for (int round = 0; round < 8 && Contains(page, "<_"); ++round) {
      const std::size_t open = page.find("<_"), close = page.find("_>", open + 2);
      if (close == std::string::npos) return std::nullopt;
      const std::string name = page.substr(open + 2, close - open - 2);
      std::string value;
      if (SameText(name, "currentdir")) {
        // currentdir is the project folder without its trailing '/'.
        value = folder_.substr(0, folder_.size() - 1);
      } else if (auto g = globals_.find(name); g != globals_.end()) {
        value = g->second;
      } else {
        return std::nullopt;
      }
      page.replace(open, close + 2 - open, value);
    }
    if (Contains(page, "<_")) return std::nullopt;
    page = Trim(page);
    if (SameText(page.substr(0, 7), "file://")) {
      page = page.substr(7);
      page = page.substr(0, page.find_first_of("?#"));
      std::string decoded;
      for (std::size_t i = 0; i < page.size(); ++i) {
        // A '%' is decoded only when two hex digits follow it. Otherwise it is kept as a literal
        // character.
        if (page[i] == '%' && i + 2 < page.size() && std::isxdigit(static_cast<unsigned char>(page[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(page[i + 2]))) {
          decoded += static_cast<char>(std::stoi(page.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          decoded += page[i];
        }
      }
      return decoded;
    }
    // Absolute paths are returned as they are. Relative pages and other schemes give nullopt, so
    // they are not checked.
    if (!page.empty() && page[0] == '/') return page;
    return std::nullopt;
  }

  void CheckStartPages() {
    if (folder_.empty()) return;
    for (const auto& o : r_.objects) {
      // Objects with no start page line, or with a blank start page value, are skipped.
      if (o.start_page.line == 0 || Trim(o.start_page.name).empty()) continue;
      const auto file = LocalFile(o.start_page.name);
      if (!file) continue;
      std::error_code ec;
      if (!fs::is_regular_file(*file, ec)) {
        Warn(o.start_page.line, "missing-page",
             "the start page " + Quoted(o.start_page.name) + " is the file " + Quoted(*file) +
                 ", which does not exist: the view opens an error page");
      }
    }
  }

  // A button, a panel or an additional web view takes its shape and place
  // when a state is applied.
  void CheckUnplaced() {
    for (const auto& o : r_.objects) {
      if ((o.kind != "Button" && o.kind != "Panel" && o.kind != "Toolweb") || o.name.empty()) continue;
      bool placed = false;
      for (const auto& s : r_.states) {
        // A control counts as placed when any block of any state reads "Kind Name", ignoring case.
        for (const auto& b : s.blocks) placed = placed || SameText(b, o.kind + " " + o.name);
      }
      if (placed) continue;
      const std::string what =
          o.kind == "Button"  ? "it stays an opaque rectangle with its key-coloured corners at the top-left of its parent"
          : o.kind == "Panel" ? "when it shows, it is an opaque rectangle with its key colour not cut away"
                              : "it never gets its place and size, so it does not show";
      // This finding is pushed directly, so its column is always 1 rather than the value's column.
      out_.push_back({o.line, "the " + o.kind + " \"" + o.name + "\" is in no state: " + what + "; list it in the normal state",
                      "unplaced-control", 1});
    }
  }

  // Lists whose actions run lists: one that can reach itself again runs
  // until the runtime's budget ends it.
  void CheckRecursion() {
    using Node = std::pair<std::size_t, std::string>;  // object, lower-case list name
    // Each edge runs from the list holding an action to a list of the action's target. The edges
    // come only from list actions outside states whose target resolves and whose command names one
    // of the target's lists. Lower-case names make the nodes case-insensitive.
    std::map<Node, std::vector<Node>> calls;
    for (const ActionSummary& a : r_.actions) {
      if (a.where != ActionSummary::Where::List || a.in_state || a.object == kNone) continue;
      const std::size_t target = Find(a.target);
      if (target == kNone || !HasList(target, a.command)) continue;
      calls[{a.object, LowerName(a.list)}].push_back({target, LowerName(a.command)});
    }
    std::set<Node> reported;
    for (std::size_t o = 0; o < r_.objects.size(); ++o) {
      for (const auto& list : r_.objects[o].lists) {
        const Node start{o, LowerName(list.name)};
        // Every list on an already reported loop is skipped as a start, so each loop is warned
        // about once, at the first of its lists met.
        if (reported.contains(start)) continue;
        // A path from start back to start, breadth first.
        std::map<Node, Node> came_from;
        std::vector<Node> queue = {start};
        bool found = false;
        // came_from keeps each node's first parent. When an edge returns to start,
        // came_from[start] becomes the node just before it, which gives the shortest loop back.
        for (std::size_t q = 0; q < queue.size() && !found; ++q) {
          for (const Node& next : calls[queue[q]]) {
            if (next == start) {
              came_from[start] = queue[q];
              found = true;
              break;
            }
            if (!came_from.contains(next)) {
              came_from[next] = queue[q];
              queue.push_back(next);
            }
          }
        }
        if (!found) continue;
        std::vector<Node> path = {start};
        // Example: A runs B and B runs A. Then came_from[A] is B and came_from[B] is A, so the
        // path is {A, B}. Read reversed, the chain is "o:A -> o:B -> o:A".
        for (Node n = came_from[start]; n != start; n = came_from[n]) path.push_back(n);
        std::string chain = Describe(start);
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
          chain += " -> " + Describe(*it);
          reported.insert(*it);
        }
        Warn(list.line, "recursive-list",
             "the action list " + Quoted(list.name) + " can run itself again (" + chain +
                 "): each run starts more runs until the run budget stops the chain");
      }
    }
  }

  // This prefers the list's spelling as written in the file, and falls back to the lower-case key.
  std::string Describe(const std::pair<std::size_t, std::string>& node) const {
    const ObjectSummary& o = r_.objects[node.first];
    for (const auto& l : o.lists) {
      if (LowerName(l.name) == node.second) return o.name + ":" + l.name;
    }
    return o.name + ":" + node.second;
  }

  const Lines& lines_;
  const ProjectCheckResult& r_;
  std::string folder_;
  std::vector<CheckDiagnostic>& out_;
  std::vector<std::size_t> order_;
  std::vector<std::string> names_;
  std::map<std::string, std::string> globals_;
};

}  // namespace

void CheckProgram(const Lines& lines, const ProjectCheckResult& r, const std::string& folder,
                  std::vector<CheckDiagnostic>& out) {
  // Adding '/' lets later joins be simple concatenation. An empty folder stays empty, which turns
  // off the file checks.
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  ProgramCheck(lines, r, base, out).Run();
}

std::vector<CheckDiagnostic> CheckProjectWarnings(const Lines& lines, const std::string& folder) {
  const ProjectCheckResult r = CheckProjectLines(lines, folder);
  // The line pass's warnings come first. stable_sort keeps warnings on the same line in the order
  // they were found.
  std::vector<CheckDiagnostic> out = r.warnings;
  CheckProgram(lines, r, folder, out);
  std::stable_sort(out.begin(), out.end(), [](const CheckDiagnostic& a, const CheckDiagnostic& b) { return a.line < b.line; });
  return out;
}

}  // namespace ambrelet
