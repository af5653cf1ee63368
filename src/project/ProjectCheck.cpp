/*
 * Lints a project file's lines without loading it, and gathers summaries of its pictures, globals,
 * objects, actions and states into a ProjectCheckResult. CheckProjectLines runs one Walker, which
 * hands the lines to WalkProject and gets a callback for each top-level item. Each object block,
 * whether at top level or re-read inside a state, gets its own BlockLint, which receives that
 * block's keys, action lists, actions and scans and writes both warnings and summaries. References
 * that may point forward (state names, objects a state re-reads, <_variables_>) are only collected
 * during the walk and are resolved after it, once every name is known. Warnings are sorted by line
 * at the end.
 */
#include "project/ProjectCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "base/FileLookup.h"
#include "base/PagePermissions.h"
#include "base/Text.h"
#include "base/WebAddress.h"
#include "project/ObjectKinds.h"
#include "project/ProjectFile.h"
#include "project/ProjectWalk.h"
#include "project/TextVariables.h"

namespace ambrelet {

namespace fs = std::filesystem;

namespace {

// Only Created kinds register a name through their Name key, and only they carry an object name on
// the line after their opening line inside a state.
bool IsNamedKind(const KindSpec& kind) { return kind.role == KindRole::Created; }

class Walker;

// Lints one object block as the project walk reports it. In state mode the
// Name key is ignored and nothing is summarised (object is nullptr).
class BlockLint : public IBlockVisitor {
 public:
  BlockLint(Walker& walker, const KindSpec& kind, bool state_mode, ObjectSummary* object);

  void Key(std::size_t i) override;
  void ActionList(std::size_t i) override;
  void Action(std::size_t i, bool in_list) override;
  void Scan(std::size_t i) override;
  void ActionKey(std::size_t i) override;
  void PassedOver(std::size_t i, BlockPart part) override;

 private:
  Walker& walker_;
  const KindSpec& kind_;
  bool state_mode_;
  ObjectSummary* object_;
  // This is the summary's position in the result's objects, or size_t(-1) in state mode; actions
  // store this index rather than the pointer.
  std::size_t object_index_;
  std::string list_name_;                 // the latest action list
  // Action or Scan sets this; ActionKey dereferences it, so the walk must report one of them
  // before any action key.
  const KindSpec* action_kind_ = nullptr;  // Action or Hook, while its keys come
  bool in_scan_ = false;
  // This is true only for the action outside any list, whose Command becomes the object's detail.
  bool in_press_action_ = false;
};

class Walker : public IProjectVisitor, public IStateVisitor {
 public:
  Walker(const Lines& lines, const std::string& folder, ProjectCheckResult& out)
      : lines_(lines), folder_(folder), out_(out) {}

  // Order matters here: the walk fills globals, objects, names and state references that
  // CheckVariables and CheckStateNames then resolve, so a name used before its block is not
  // reported as unknown.
  void Run() {
    CheckHeader();
    // The walk starts at index 2 because the loader never reads the header and description;
    // CheckHeader covers those two lines instead.
    std::size_t i = 2;
    WalkProject(lines_, *this, i);
    CheckVariables();
    CheckStateNames();
  }

  // The top level.
  void Picture(std::size_t i) override {
    const std::string name = ValueOf(lines_[i]);
    out_.pictures.push_back({Line(i), name});
    CheckPicture(i, name);
  }
  void GlobalVariable(std::size_t i) override { out_.globals.push_back({Line(i), KeyOf(lines_[i])}); }
  // A new object block ends the skipping of an unknown block. i is passed by reference, so the
  // walk resumes wherever WalkObjectBlock leaves it.
  void ObjectBlock(const KindSpec& kind, std::size_t& i) override {
    in_unknown_block_ = false;
    BlockLint lint(*this, kind, false, ObjectFor(kind, i));
    WalkObjectBlock(lines_, i, lines_.size(), kind, lint);
  }
  void State(std::size_t opening, std::size_t end) override;
  void UnknownBlock(std::size_t i) override {
    WarnUnknownKind(i);
    in_unknown_block_ = true;
  }
  void OutsideBlock(std::size_t i) override {
    // The lines of an unknown block are passed over up to its "end"; the
    // block is reported once.
    if (in_unknown_block_) {
      // Skipping stops only at a line that is exactly "end"; " end" or "End" keeps the block open.
      in_unknown_block_ = lines_[i] != "end";
      return;
    }
    WarnStray(i);
  }

  // The body of a state.
  void StateBlock(const KindSpec& kind, std::size_t& i) override;
  void OtherBlock(std::size_t i) override {
    const std::string kind = ValueOf(lines_[i]);
    // Only names of top-level blocks get this warning; any other value passes silently here.
    if (IsTopLevelBlock(kind)) {
      Warn(i, "block-in-state", "a \"" + kind + "\" block inside a state is not re-read; its lines are passed over");
    }
  }

  const Lines& LinesRead() const { return lines_; }
  // This turns a 0-based index into the 1-based line number that every diagnostic carries.
  int Line(std::size_t i) const { return static_cast<int>(i) + 1; }
  void Warn(std::size_t i, std::string_view code, std::string message, int column = 1) {
    out_.warnings.push_back({Line(i), std::move(message), std::string(code), column});
  }
  // A warning about the value of the key line at i.
  void WarnValue(std::size_t i, std::string_view code, std::string message) {
    Warn(i, code, std::move(message), ValueColumn(lines_[i]));
  }
  std::vector<ActionSummary>& Actions() { return out_.actions; }
  std::size_t ObjectIndex(const ObjectSummary* object) const {
    // Pointer arithmetic gives the summary's index; nullptr, which is state mode, gives
    // size_t(-1).
    return object == nullptr ? static_cast<std::size_t>(-1) : static_cast<std::size_t>(object - out_.objects.data());
  }
  // Flags, sizes and other values the key's type makes suspect.
  void CheckValue(std::size_t i, const KeySpec& spec, const std::string& value);
  void RegisterName(std::size_t i, const std::string& kind, const std::string& name);
  void RefersToState(std::size_t i, const std::string& text) { state_refs_.push_back({Line(i), text}); }
  // Pages of these origins may drive the application through its script
  // bridge.
  void CheckOrigins(std::size_t i, const std::string& value, bool state_mode);
  void CheckStartOrigin(std::size_t i, const std::string& value);
  // Permissions and Sandbox: known values, and never in a state.
  void CheckSecurityKey(std::size_t i, const std::string& key, const std::string& value, bool state_mode);
  void CheckPicture(std::size_t i, const std::string& name) {
    // With no folder (text checked on its own) or an empty value, the existence of pictures is not
    // checked.
    if (folder_.empty() || name.empty()) return;
    if (ResolveProjectPath(folder_, name).empty()) {
      WarnValue(i, "missing-picture", "the picture \"" + name + "\" does not exist");
    }
  }

 private:
  // The loader passes over an "Object=" line whose kind it does not know,
  // and reads the block's keys as top-level lines that mean nothing.
  void WarnUnknownKind(std::size_t i) {
    const std::string value = ValueOf(lines_[i]);
    std::string near;
    auto consider = [&](std::string_view kind) {
      // A suggestion is made only when the value matches a kind up to case and surrounding blanks;
      // for example "label " suggests "Label". Nested kinds are left out because they cannot open
      // a top-level block.
      if (SameText(Trim(value), kind)) near = kind;
    };
    for (std::string_view kind : {kBitmapsBlock, kGlobalVarsBlock, kStateBlock}) consider(kind);
    for (const KindSpec& kind : ObjectKinds()) {
      if (kind.role != KindRole::Nested) consider(kind.block);
    }
    WarnValue(i, "unknown-kind", "unknown kind \"" + value + "\": the block is not read" +
                (near.empty() ? std::string() : " (the kind is spelt \"" + near + "\", exactly)"));
  }

  ObjectSummary* ObjectFor(const KindSpec& spec, std::size_t i) {
    const std::string kind(spec.block);
    // Every block of a Fixed kind adds to one summary found by its kind, so two MainDialog blocks
    // share one entry that carries the host's name. Each Created block gets a fresh entry whose
    // name comes later from its Name key.
    if (spec.role == KindRole::Fixed) {
      for (auto& o : out_.objects) {
        if (o.kind == kind) return &o;
      }
      out_.objects.push_back({Line(i), kind, std::string(spec.fixed_name), {}, {}, {}, {}});
      return &out_.objects.back();
    }
    out_.objects.push_back({Line(i), kind, {}, {}, {}, {}, {}});
    return &out_.objects.back();
  }

  void CheckStateNames();
  void CheckHeader();
  void CheckVariables();
  void WarnStray(std::size_t i) {
    const std::string& line = lines_[i];
    // Blank lines are silent; a bare "end" gets its own code because it usually means one "end"
    // too many.
    if (Trim(line).empty()) return;
    if (Trim(line) == "end") {
      Warn(i, "stray-end", "this \"end\" closes no block and is ignored: the block before it is already closed");
    } else {
      Warn(i, "ignored-line", "the line \"" + line + "\" stands outside any block and is ignored");
    }
  }

  const Lines& lines_;
  std::string folder_;
  ProjectCheckResult& out_;
  std::unordered_map<std::string, int> names_;        // folded object name: its first line
  std::unordered_map<std::string, int> state_lines_;  // folded state name: its first line
  // Each StateName key is stored as "Key=value" and resolved after the walk.
  std::vector<NamedLine> state_refs_;
  // Each Created block re-read inside a state is stored as kind and name joined by a newline, and
  // checked once every object is known.
  std::vector<NamedLine> pending_state_objects_;
  // The state whose body is being walked, and where it ends.
  StateSummary* state_ = nullptr;
  std::size_t state_end_ = 0;
  bool in_unknown_block_ = false;
};

BlockLint::BlockLint(Walker& walker, const KindSpec& kind, bool state_mode, ObjectSummary* object)
    : walker_(walker), kind_(kind), state_mode_(state_mode), object_(object), object_index_(walker.ObjectIndex(object)) {}

void BlockLint::Key(std::size_t i) {
  const std::string& line = walker_.LinesRead()[i];
  const std::string kind(kind_.block);
  const std::string key = KeyOf(line);
  const KeySpec* spec = FindKey(kind_, key);
  // Unknown lines fall into three cases: no '=' (a plain ignored line), an "Object=" line (a
  // nested block that the grammar does not allow), or an unknown key.
  if (spec == nullptr) {
    if (line.find('=') == std::string::npos) {
      walker_.Warn(i, "ignored-line", "the line \"" + line + "\" in a " + kind + " block has no \"=\" and is ignored");
    } else if (key == "Object") {
      walker_.Warn(i, "nested-object", "\"" + line + "\" cannot stand inside a " + kind +
                          " block: it is ignored and the next \"end\" closes the " + kind + " block");
    } else {
      walker_.Warn(i, "unknown-key", "unknown key \"" + key + "\" in a " + kind + " block is ignored");
    }
    return;
  }
  const std::string value = ValueOf(line);
  walker_.CheckValue(i, *spec, value);
  if (spec->type == KeyType::Picture) walker_.CheckPicture(i, value);
  if (spec->type == KeyType::Origins) walker_.CheckOrigins(i, value, state_mode_);
  // The start page's origin is checked only at top level, where it sets the application's own
  // origin.
  if (key == "Startpage" && !state_mode_) walker_.CheckStartOrigin(i, value);
  if (spec->type == KeyType::Permissions || spec->type == KeyType::Sandbox)
    walker_.CheckSecurityKey(i, key, value, state_mode_);
  // The key is kept with the value so that CheckStateNames can split it again and name the key in
  // its warning.
  if (spec->type == KeyType::StateName && !value.empty()) walker_.RefersToState(i, key + "=" + value);
  // In state mode nothing is summarised, so the checks above are all that a re-read block gets.
  if (!object_) return;
  // detail ends up with whichever was written last: Style, or the press action's Command (Action
  // clears detail when the press action starts).
  if (key == "Style" && kind != "Toolweb") object_->detail = value;
  if (key == "Startpage") object_->start_page = {walker_.Line(i), value};
  // Only top-level Created blocks register names; the same key in a state refers to an existing
  // object and so is no duplicate.
  if (spec->type == KeyType::Name && IsNamedKind(kind_) && !state_mode_) {
    object_->name = value;
    walker_.RegisterName(i, kind, value);
  }
}

void BlockLint::ActionList(std::size_t i) {
  list_name_ = ValueOf(walker_.LinesRead()[i]);
  // The action count starts at 0, and Action increments the last list, so a listed action relies
  // on its ActionList having come first.
  if (object_) object_->lists.push_back({walker_.Line(i), list_name_, 0});
}

void BlockLint::Action(std::size_t i, bool in_list) {
  // Each action resets the scan and press flags, and its keys are then looked up in the Action
  // kind.
  action_kind_ = FindKind("Action");
  in_scan_ = false;
  in_press_action_ = !in_list;
  ActionSummary action;
  action.line = walker_.Line(i);
  action.where = in_list ? ActionSummary::Where::List : ActionSummary::Where::Press;
  action.in_state = state_mode_;
  action.object = object_index_;
  if (in_list) action.list = list_name_;
  walker_.Actions().push_back(std::move(action));
  if (!object_) return;
  if (in_list) {
    ++object_->lists.back().actions;
  } else {
    object_->detail.clear();  // the press action's command, when it has one
  }
}

void BlockLint::Scan(std::size_t i) {
  action_kind_ = FindKind("Hook");
  in_scan_ = true;
  in_press_action_ = false;
  ActionSummary scan;
  scan.line = walker_.Line(i);
  scan.where = ActionSummary::Where::Scan;
  scan.in_state = state_mode_;
  scan.object = object_index_;
  walker_.Actions().push_back(std::move(scan));
  // The scan's summary takes its name from the opening line's value; its Source, Target and
  // Command are filled by ActionKey.
  if (object_) object_->scans.push_back({walker_.Line(i), ValueOf(walker_.LinesRead()[i]), {}, {}, {}});
}

void BlockLint::ActionKey(std::size_t i) {
  const std::string& line = walker_.LinesRead()[i];
  const std::string key = KeyOf(line);
  const KeySpec* spec = FindKey(*action_kind_, key);
  if (spec == nullptr) {
    // An empty key shows the whole line, so the warning never quotes "".
    walker_.Warn(i, "unknown-key", "unknown key \"" + (key.empty() ? line : key) + "\" in " +
                        (in_scan_ ? "a scan" : "an action") + " is ignored");
    return;
  }
  const std::string value = ValueOf(line);
  walker_.CheckValue(i, *spec, value);
  // Keys go to the newest action summary, which is the one that Action or Scan has just pushed for
  // this block.
  if (!walker_.Actions().empty()) {
    ActionSummary& action = walker_.Actions().back();
    const int at = walker_.Line(i);
    if (key == "Target") std::tie(action.target, action.target_line) = std::tie(value, at);
    if (key == "Command") std::tie(action.command, action.command_line) = std::tie(value, at);
    if (key == "Parameter") std::tie(action.parameter, action.parameter_line) = std::tie(value, at);
    if (key == "Source") std::tie(action.source, action.source_line) = std::tie(value, at);
  }
  if (!object_) return;
  if (in_scan_) {
    ScanSummary& scan = object_->scans.back();
    if (key == "Source") scan.source = value;
    if (key == "Target") scan.target = value;
    if (key == "Command") scan.command = value;
  }
  // Only the press action's Command sets detail; commands in lists and scans leave it alone.
  if (in_press_action_ && key == "Command") object_->detail = value;
}

void BlockLint::PassedOver(std::size_t i, BlockPart part) {
  const std::string& line = walker_.LinesRead()[i];
  switch (part) {
    case BlockPart::Behaviour:
      walker_.Warn(i, "ignored-line", "the line \"" + line + "\" in a behaviour block is ignored");
      break;
    case BlockPart::ActionList:
      walker_.Warn(i, "ignored-line", "the line \"" + line + "\" in the action list \"" + list_name_ + "\" is ignored");
      break;
    case BlockPart::Scans:
      walker_.Warn(i, "ignored-line", "the line \"" + line + "\" in a scan list is ignored");
      break;
  }
}

void Walker::RegisterName(std::size_t i, const std::string& kind, const std::string& name) {
  if (names_.empty()) {
    // The host registers its own objects first.
    for (const KindSpec& spec : ObjectKinds()) {
      if (spec.role == KindRole::Fixed) names_.try_emplace(LowerName(spec.fixed_name), 0);
    }
  }
  // An index by the folded name: a project with very many objects is
  // checked in linear time.
  const auto [it, added] = names_.try_emplace(LowerName(name), Line(i));
  if (!added) {
    const int line = it->second;
    WarnValue(i, "duplicate-name", "the " + kind + " name \"" + name + "\" is already taken" +
                (line > 0 ? " at line " + std::to_string(line) : std::string(" by the host")) +
                "; every lookup finds the first one");
  }
}

void Walker::State(std::size_t opening, std::size_t end) {
  in_unknown_block_ = false;
  // A state's name is on the line after its opening line, so the body starts one line further on.
  const std::size_t name_line = opening + 1;
  StateSummary state{Line(opening), ValueOf(lines_[name_line]), {}, {}};
  const auto [taken, added] = state_lines_.try_emplace(LowerName(state.name), state.line);
  if (!added) {
    WarnValue(name_line, "duplicate-name", "the state name \"" + state.name + "\" is already taken at line " +
                        std::to_string(taken->second) + "; every lookup finds the first one");
  }
  // The summary lives on the stack while StateBlock fills it through state_; it is copied into the
  // result only after the body has been walked, and state_ is cleared before that.
  state_ = &state;
  state_end_ = end;
  WalkStateBody(lines_, name_line + 1, end, *this);
  state_ = nullptr;
  out_.states.push_back(state);
}

// The body is read with the grammar of states: named kinds carry their
// object's name on the line after the opening line.
void Walker::StateBlock(const KindSpec& spec, std::size_t& i) {
  const std::string kind(spec.block);
  std::string label = kind;
  if (IsNamedKind(spec)) {
    // The name line is read only while it lies inside the state; otherwise the name is empty, and
    // the object check later reports it.
    const std::string name = i + 1 < state_end_ ? ValueOf(lines_[i + 1]) : std::string();
    label += " " + name;
    pending_state_objects_.push_back({Line(i), kind + "\n" + name});
  }
  state_->blocks.push_back(label);
  const std::size_t opening = i;
  BlockLint lint(*this, spec, true, nullptr);
  // A false result means that "endState" came before the block's "end".
  if (!WalkObjectBlock(lines_, i, state_end_, spec, lint)) {
    Warn(opening, "unclosed-state-block", "the " + kind + " block in the state \"" + state_->name +
                      "\" is not closed: \"endState\" comes before its \"end\"");
  }
  // This records the opening line and the line that i reached when the walk stopped.
  state_->block_lines.emplace_back(Line(opening), Line(i));
}

void Walker::CheckStateNames() {
  std::unordered_set<std::string> objects;
  // Object kinds are compared exactly and names folded, in the same form as the pending entries
  // below.
  for (const auto& o : out_.objects) objects.insert(o.kind + "\n" + LowerName(o.name));
  for (const auto& [line, text] : state_refs_) {
    const std::string key = text.substr(0, text.find('='));
    const std::string value = text.substr(text.find('=') + 1);
    // The state name is the value up to its first comma, so "K=Busy,2" checks "Busy", compared
    // with the name folded.
    const std::string name = value.substr(0, value.find(','));
    if (!state_lines_.contains(LowerName(name))) {
      std::vector<std::string> states;
      for (const auto& s : out_.states) states.push_back(s.name);
      const std::string near = NearestName(name, states);
      out_.warnings.push_back({line, "the " + key + " \"" + name + "\" names no state" +
                                         (near.empty() ? std::string() : " (did you mean \"" + near + "\"?)"),
                               "unknown-state", ValueColumn(lines_[static_cast<std::size_t>(line - 1)])});
    }
  }
  for (const auto& [line, text] : pending_state_objects_) {
    const std::string kind = text.substr(0, text.find('\n'));
    const std::string name = text.substr(text.find('\n') + 1);
    if (!objects.contains(kind + "\n" + LowerName(name))) {
      out_.warnings.push_back({line, "the state re-reads a " + kind + " named \"" + name +
                                         "\" that no " + kind + " block defines; the block is skipped",
                               "unknown-object", 1});
    }
  }
  // Warnings from the walk and from both later passes are merged into line order here, so this
  // sort runs last.
  std::sort(out_.warnings.begin(), out_.warnings.end(),
            [](const CheckDiagnostic& a, const CheckDiagnostic& b) { return a.line < b.line; });
}

void Walker::CheckValue(std::size_t i, const KeySpec& spec, const std::string& value) {
  // Empty, "0" and "1" pass; a value such as "yes" or "true" is warned about because it reads as
  // off.
  if (spec.type == KeyType::Flag && !value.empty() && value != "0" && value != "1") {
    WarnValue(i, "flag-value", "the flag " + std::string(spec.name) + "=" + value +
                                   " is off: a flag is on only when it is exactly \"1\" (write 1 or 0)");
  }
  std::int32_t number = 0;
  // Only Width and Height that parse as integers are range-checked; text that is not a number is
  // not reported here.
  if (spec.type == KeyType::Number && (spec.name == "Width" || spec.name == "Height") &&
      TryStrToInt(value, number) && (number < 0 || number > kMaxSensibleSize)) {
    WarnValue(i, "size-out-of-range", "the " + std::string(spec.name) + " " + value + " is " +
                                          (number < 0 ? "below 0" : "larger than any screen") +
                                          ": sizes are pixels from 0 to " + std::to_string(kMaxSensibleSize));
  }
}

// The loader never reads the first two lines. A file that lost its header
// loses the block that now stands there.
void Walker::CheckHeader() {
  for (std::size_t i = 0; i < 2 && i < lines_.size(); ++i) {
    // Only the first of the two lines that looks like a block line is reported, and the function
    // then returns.
    if (StartsWith(lines_[i], "Object=") || lines_[i] == "end") {
      Warn(i, "missing-header", "the first two lines of a project file are its header (\"" + std::string(kPlainHeader) +
                                    "\") and a description, and are not read: this \"" + lines_[i] +
                                    "\" is passed over; is the header missing?");
      return;
    }
  }
}

// <_name_> in any value: a global variable (its name spelt exactly), a
// built-in one or an object's property; anything else expands to nothing.
void Walker::CheckVariables() {
  // known and objects are candidates for suggestions; the checks themselves use the globals, the
  // built-ins and the objects.
  std::vector<std::string> known;
  for (const auto& g : out_.globals) known.push_back(g.name);
  for (std::string_view name : BuiltInVariableNames()) known.emplace_back(name);
  std::vector<std::string> objects;
  for (const KindSpec& spec : ObjectKinds()) {
    if (spec.role == KindRole::Fixed) objects.emplace_back(spec.fixed_name);
  }
  for (const auto& o : out_.objects) {
    if (!o.name.empty()) objects.push_back(o.name);
  }
  // Header lines are skipped, and only the text after a line's first '=' is scanned for variables.
  for (std::size_t i = 2; i < lines_.size(); ++i) {
    const std::string& line = lines_[i];
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) continue;
    for (std::size_t open = line.find("<_", equals); open != std::string::npos; open = line.find("<_", open + 2)) {
      const std::size_t close = line.find("_>", open + 2);
      // A "<_" with no closing "_>" ends the scan of this line.
      if (close == std::string::npos) break;
      const std::string name = line.substr(open + 2, close - open - 2);
      // The search for a dot starts at index 1, so "<_.x_>" is treated as a plain name rather than
      // a property.
      const std::size_t dot = name.find('.', 1);
      std::string problem, near;
      if (dot != std::string::npos) {
        const std::string object = name.substr(0, dot);
        bool found = false;
        // Object names match up to case, unlike global variables, which must match exactly.
        for (const auto& o : objects) found = found || SameText(o, object);
        if (!found) {
          problem = "names no object";
          near = NearestName(object, objects);
        }
      } else if (!IsBuiltInVariable(name) &&
                 std::none_of(out_.globals.begin(), out_.globals.end(), [&](const NamedLine& g) { return g.name == name; })) {
        problem = "is no global variable (GlobalVars names are spelt exactly) and no built-in one";
        near = NearestName(name, known);
      }
      if (problem.empty()) continue;
      Warn(i, "undefined-variable",
           "<_" + name + "_> " + problem + ": it expands to nothing" +
               (near.empty() ? std::string() : " (did you mean <_" + near + (dot != std::string::npos ? name.substr(dot) : "") + "_>?)"),
           static_cast<int>(open) + 1);
      // The next search starts at close + 2, which is past this variable's "_>".
      open = close;
    }
  }
}

void Walker::CheckSecurityKey(std::size_t i, const std::string& key, const std::string& value, bool state_mode) {
  if (state_mode) {
    Warn(i, "security-key", key + " in a state is ignored: only the Web block itself says what pages may do");
    return;
  }
  if (key == "Sandbox") {
    // Sandbox is compared trimmed and lowercased, so " REQUIRED " is accepted and an empty value
    // is left alone.
    const std::string word = LowerName(Trim(value));
    if (!word.empty() && word != "required")
      Warn(i, "security-key", "Sandbox=" + value + " is not known: write Sandbox=Required, or leave the key out (the sandbox is on "
              "wherever it can start)");
    return;
  }
  // Each unknown permission gets its own warning, and each one lists every known name.
  for (const std::string& name : ParsePermissions(value).unknown) {
    std::string known;
    for (PagePermission p : AllPermissions()) known += std::string(known.empty() ? "" : ", ") + PermissionName(p);
    Warn(i, "security-key", "the permission \"" + name + "\" is not known and is ignored (known: " + known + ")");
  }
}

void Walker::CheckOrigins(std::size_t i, const std::string& value, bool state_mode) {
  if (state_mode) {
    WarnValue(i, "trusted-origin", "TrustedOrigins in a state is ignored: only the Web block itself names trusted origins");
    return;
  }
  for (const std::string& item : SplitOrigins(value)) {
    const auto origin = OriginOf(item);
    if (!origin) {
      WarnValue(i, "trusted-origin", "the trusted origin \"" + item + "\" is not an http or https origin and is ignored");
    } else if (SchemeOf(item) == "http") {
      WarnValue(i, "trusted-origin", "the trusted origin \"" + item +
                  "\" uses http: anyone on the network path can pose as it and drive the application; use https:");
    } else if (const auto path = item.find_first_of("/?#", item.find("://") + 3);
               path != std::string::npos && item.substr(path) != "/") {
      WarnValue(i, "trusted-origin", "the trusted origin \"" + item + "\" has a path; only its scheme, host and port count");
    }
  }
}

// A start page's origin is one of the application's own. One taken from an
// object's property (a view's address, an edit field) is whatever that
// shows when the project loads.
void Walker::CheckStartOrigin(std::size_t i, const std::string& value) {
  const std::string text = Trim(value);
  const std::size_t scheme_end = text.find("://");
  const std::size_t host = scheme_end == std::string::npos ? 0 : scheme_end + 3;
  // The origin is the text up to the first '/' after "://", or after the start when there is no
  // scheme; "<_Address.text_>/page.html" gives "<_Address.text_>".
  const std::string origin = text.substr(0, text.find('/', host));
  for (std::size_t open = origin.find("<_"); open != std::string::npos; open = origin.find("<_", open + 2)) {
    const std::size_t close = origin.find("_>", open + 2);
    const std::string name = origin.substr(open + 2, close == std::string::npos ? std::string::npos : close - open - 2);
    // Only object properties (names with a dot) are reported, and only once; a "<_" with no
    // closing "_>" takes the rest of the origin as its name.
    if (name.find('.') == std::string::npos) continue;
    Warn(i, "start-origin", "the start page's origin is taken from <_" + name +
                "_>: whatever origin that holds when the project loads may use window.external; write the origin out");
    return;
  }
}

}  // namespace

// This is the 1-based column just after the first '='; "Width=10" gives 7, and a line with no '='
// points at column 1.
int ValueColumn(const std::string& line) {
  const std::size_t equals = line.find('=');
  return equals == std::string::npos ? 1 : static_cast<int>(equals) + 2;
}

namespace {

// Edits (insert, delete, change, swap two neighbours) between a and b,
// ignoring case; stops counting at limit + 1.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Optimal-alignment table: d[i][j] is the cost between the first i letters of x and the first j
  // letters of y, with an adjacent swap costing 1, so "mian" against "main" gives 1 instead of 2.
  const std::string x = LowerName(a), y = LowerName(b);
  std::vector<std::vector<std::size_t>> d(x.size() + 1, std::vector<std::size_t>(y.size() + 1));
  for (std::size_t i = 0; i <= x.size(); ++i) d[i][0] = i;
  for (std::size_t j = 0; j <= y.size(); ++j) d[0][j] = j;
  for (std::size_t i = 1; i <= x.size(); ++i) {
    for (std::size_t j = 1; j <= y.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (x[i - 1] == y[j - 1] ? 0 : 1)});
      if (i > 1 && j > 1 && x[i - 1] == y[j - 2] && x[i - 2] == y[j - 1]) d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
    }
  }
  return d[x.size()][y.size()];
}

}  // namespace

// There are three tiers: an exact match up to case, then the first longer candidate that starts
// with a word of at least 3 letters ("Butt" finds "Button"), then the closest candidate within the
// limit. Ties keep the earliest candidate, and a blank word finds nothing.
std::string NearestName(std::string_view word, const std::vector<std::string>& candidates) {
  if (Trim(word).empty()) return {};
  for (const auto& c : candidates) {
    if (SameText(c, word)) return c;
  }
  for (const auto& c : candidates) {
    if (word.size() >= 3 && c.size() > word.size() && SameText(std::string_view(c).substr(0, word.size()), word)) return c;
  }
  // Long names (and a long typo) may be two edits off; short ones one.
  const std::size_t limit = word.size() >= 6 ? 2 : 1;
  std::string best;
  std::size_t best_distance = limit + 1;
  for (const auto& c : candidates) {
    const std::size_t distance = EditDistance(word, c);
    if (distance < best_distance) {
      best = c;
      best_distance = distance;
    }
  }
  return best;
}

std::string ResolveProjectPath(const std::string& folder, const std::string& name) {
  // An empty name resolves to nothing, which CheckPicture treats as no path to check.
  if (name.empty()) return {};
  const std::string path = ToSlashes(name);
  // A drive letter names another machine's file system.
  if (path.size() >= 2 && path[1] == ':') return {};
  std::string full = path;
  // An absolute path is used as it is; a relative one is joined to the folder, or to "." when the
  // folder is empty, adding a '/' only when the base lacks one.
  if (path[0] != '/') {
    const std::string base = folder.empty() ? std::string(".") : folder;
    full = base + (base.back() == '/' ? "" : "/") + path;
  }
  return FindPath(full).value_or(std::string());
}

// An empty project_folder turns off the picture existence checks and leaves every other check in
// place.
ProjectCheckResult CheckProjectLines(const Lines& lines, const std::string& project_folder) {
  ProjectCheckResult result;
  Walker(lines, project_folder, result).Run();
  return result;
}

}  // namespace ambrelet
