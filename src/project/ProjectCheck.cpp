#include "project/ProjectCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/FileLookup.h"
#include "base/PagePermissions.h"
#include "base/Text.h"
#include "base/WebAddress.h"
#include "project/ObjectKinds.h"
#include "project/ProjectWalk.h"

namespace ambrelet {

namespace fs = std::filesystem;

namespace {

bool IsNamedKind(const KindSpec& kind) { return kind.role == KindRole::Created; }

class Walker;

// Lints one object block as the project walk reports it. In state mode the
// Name key is ignored and nothing is summarised (object is nullptr).
class BlockLint : public IBlockVisitor {
 public:
  BlockLint(Walker& walker, const KindSpec& kind, bool state_mode, ObjectSummary* object)
      : walker_(walker), kind_(kind), state_mode_(state_mode), object_(object) {}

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
  std::string list_name_;                 // the latest action list
  const KindSpec* action_kind_ = nullptr;  // Action or Hook, while its keys come
  bool in_scan_ = false;
  bool in_press_action_ = false;
};

class Walker : public IProjectVisitor, public IStateVisitor {
 public:
  Walker(const Lines& lines, const std::string& folder, ProjectCheckResult& out)
      : lines_(lines), folder_(folder), out_(out) {}

  void Run() {
    std::size_t i = 2;
    WalkProject(lines_, *this, i);
    CheckStateNames();
  }

  // The top level.
  void Picture(std::size_t i) override {
    const std::string name = ValueOf(lines_[i]);
    out_.pictures.push_back({Line(i), name});
    CheckPicture(i, name);
  }
  void GlobalVariable(std::size_t i) override { out_.globals.push_back({Line(i), KeyOf(lines_[i])}); }
  void ObjectBlock(const KindSpec& kind, std::size_t& i) override {
    BlockLint lint(*this, kind, false, ObjectFor(kind, i));
    WalkObjectBlock(lines_, i, lines_.size(), kind, lint);
  }
  void State(std::size_t opening, std::size_t end) override;
  void UnknownBlock(std::size_t i) override { WarnUnknownKind(i); }

  // The body of a state.
  void StateBlock(const KindSpec& kind, std::size_t& i) override;
  void OtherBlock(std::size_t i) override {
    const std::string kind = ValueOf(lines_[i]);
    if (IsTopLevelBlock(kind)) {
      Warn(i, "a \"" + kind + "\" block inside a state is not re-read; its lines are passed over");
    }
  }

  const Lines& LinesRead() const { return lines_; }
  int Line(std::size_t i) const { return static_cast<int>(i) + 1; }
  void Warn(std::size_t i, std::string message) { out_.warnings.push_back({Line(i), std::move(message)}); }
  void RegisterName(std::size_t i, const std::string& kind, const std::string& name);
  void RefersToState(std::size_t i, const std::string& text) { state_refs_.push_back({Line(i), text}); }
  // Pages of these origins may drive the application through its script
  // bridge.
  void CheckOrigins(std::size_t i, const std::string& value, bool state_mode);
  // Permissions and Sandbox: known values, and never in a state.
  void CheckSecurityKey(std::size_t i, const std::string& key, const std::string& value, bool state_mode);
  void CheckPicture(std::size_t i, const std::string& name) {
    if (folder_.empty() || name.empty()) return;
    if (ResolveProjectPath(folder_, name).empty()) {
      Warn(i, "the picture \"" + name + "\" does not exist");
    }
  }

 private:
  // The loader passes over an "Object=" line whose kind it does not know,
  // and reads the block's keys as top-level lines that mean nothing.
  void WarnUnknownKind(std::size_t i) {
    const std::string value = ValueOf(lines_[i]);
    std::string near;
    auto consider = [&](std::string_view kind) {
      if (SameText(Trim(value), kind)) near = kind;
    };
    for (std::string_view kind : {kBitmapsBlock, kGlobalVarsBlock, kStateBlock}) consider(kind);
    for (const KindSpec& kind : ObjectKinds()) {
      if (kind.role != KindRole::Nested) consider(kind.block);
    }
    Warn(i, "unknown kind \"" + value + "\": the block is not read" +
                (near.empty() ? std::string() : " (the kind is spelt \"" + near + "\", exactly)"));
  }

  ObjectSummary* ObjectFor(const KindSpec& spec, std::size_t i) {
    const std::string kind(spec.block);
    if (spec.role == KindRole::Fixed) {
      for (auto& o : out_.objects) {
        if (o.kind == kind) return &o;
      }
      out_.objects.push_back({Line(i), kind, std::string(spec.fixed_name), {}, {}, {}});
      return &out_.objects.back();
    }
    out_.objects.push_back({Line(i), kind, {}, {}, {}, {}});
    return &out_.objects.back();
  }

  void CheckStateNames();

  const Lines& lines_;
  std::string folder_;
  ProjectCheckResult& out_;
  std::vector<NamedLine> names_;
  std::vector<NamedLine> state_refs_;
  std::vector<NamedLine> pending_state_objects_;
  // The state whose body is being walked, and where it ends.
  StateSummary* state_ = nullptr;
  std::size_t state_end_ = 0;
};

void BlockLint::Key(std::size_t i) {
  const std::string& line = walker_.LinesRead()[i];
  const std::string kind(kind_.block);
  const std::string key = KeyOf(line);
  const KeySpec* spec = FindKey(kind_, key);
  if (spec == nullptr) {
    if (line.find('=') == std::string::npos) {
      walker_.Warn(i, "the line \"" + line + "\" in a " + kind + " block has no \"=\" and is ignored");
    } else if (key == "Object") {
      walker_.Warn(i, "\"" + line + "\" cannot stand inside a " + kind +
                          " block: it is ignored and the next \"end\" closes the " + kind + " block");
    } else {
      walker_.Warn(i, "unknown key \"" + key + "\" in a " + kind + " block is ignored");
    }
    return;
  }
  const std::string value = ValueOf(line);
  if (spec->type == KeyType::Picture) walker_.CheckPicture(i, value);
  if (spec->type == KeyType::Origins) walker_.CheckOrigins(i, value, state_mode_);
  if (spec->type == KeyType::Permissions || spec->type == KeyType::Sandbox)
    walker_.CheckSecurityKey(i, key, value, state_mode_);
  if (spec->type == KeyType::StateName && !value.empty()) walker_.RefersToState(i, key + "=" + value);
  if (!object_) return;
  if (key == "Style" && kind != "Toolweb") object_->detail = value;
  if (spec->type == KeyType::Name && IsNamedKind(kind_) && !state_mode_) {
    object_->name = value;
    walker_.RegisterName(i, kind, value);
  }
}

void BlockLint::ActionList(std::size_t i) {
  list_name_ = ValueOf(walker_.LinesRead()[i]);
  if (object_) object_->lists.push_back({walker_.Line(i), list_name_, 0});
}

void BlockLint::Action(std::size_t /*i*/, bool in_list) {
  action_kind_ = FindKind("Action");
  in_scan_ = false;
  in_press_action_ = !in_list;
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
  if (object_) object_->scans.push_back({walker_.Line(i), ValueOf(walker_.LinesRead()[i]), {}, {}, {}});
}

void BlockLint::ActionKey(std::size_t i) {
  const std::string& line = walker_.LinesRead()[i];
  const std::string key = KeyOf(line);
  if (FindKey(*action_kind_, key) == nullptr) {
    walker_.Warn(i, "unknown key \"" + (key.empty() ? line : key) + "\" in " +
                        (in_scan_ ? "a scan" : "an action") + " is ignored");
    return;
  }
  if (!object_) return;
  const std::string value = ValueOf(line);
  if (in_scan_) {
    ScanSummary& scan = object_->scans.back();
    if (key == "Source") scan.source = value;
    if (key == "Target") scan.target = value;
    if (key == "Command") scan.command = value;
  }
  if (in_press_action_ && key == "Command") object_->detail = value;
}

void BlockLint::PassedOver(std::size_t i, BlockPart part) {
  const std::string& line = walker_.LinesRead()[i];
  switch (part) {
    case BlockPart::Behaviour:
      walker_.Warn(i, "the line \"" + line + "\" in a behaviour block is ignored");
      break;
    case BlockPart::ActionList:
      walker_.Warn(i, "the line \"" + line + "\" in the action list \"" + list_name_ + "\" is ignored");
      break;
    case BlockPart::Scans:
      walker_.Warn(i, "the line \"" + line + "\" in a scan list is ignored");
      break;
  }
}

void Walker::RegisterName(std::size_t i, const std::string& kind, const std::string& name) {
  if (names_.empty()) {
    // The host registers its own objects first.
    for (const KindSpec& spec : ObjectKinds()) {
      if (spec.role == KindRole::Fixed) names_.push_back({0, std::string(spec.fixed_name)});
    }
  }
  for (const auto& [line, existing] : names_) {
    if (SameText(existing, name)) {
      Warn(i, "the " + kind + " name \"" + name + "\" is already taken" +
                  (line > 0 ? " at line " + std::to_string(line) : std::string(" by the host")) +
                  "; every lookup finds the first one");
      break;
    }
  }
  names_.push_back({Line(i), name});
}

void Walker::State(std::size_t opening, std::size_t end) {
  const std::size_t name_line = opening + 1;
  StateSummary state{Line(opening), ValueOf(lines_[name_line]), {}, {}};
  for (const auto& s : out_.states) {
    if (SameText(s.name, state.name)) {
      Warn(name_line, "the state name \"" + state.name + "\" is already taken at line " +
                          std::to_string(s.line) + "; every lookup finds the first one");
      break;
    }
  }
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
    const std::string name = i + 1 < state_end_ ? ValueOf(lines_[i + 1]) : std::string();
    label += " " + name;
    pending_state_objects_.push_back({Line(i), kind + "\n" + name});
  }
  state_->blocks.push_back(label);
  const std::size_t opening = i;
  BlockLint lint(*this, spec, true, nullptr);
  if (!WalkObjectBlock(lines_, i, state_end_, spec, lint)) {
    Warn(opening, "the " + kind + " block in the state \"" + state_->name +
                      "\" is not closed: \"endState\" comes before its \"end\"");
  }
  state_->block_lines.emplace_back(Line(opening), Line(i));
}

void Walker::CheckStateNames() {
  for (const auto& [line, text] : state_refs_) {
    const std::string key = text.substr(0, text.find('='));
    const std::string value = text.substr(text.find('=') + 1);
    const std::string name = value.substr(0, value.find(','));
    bool found = false;
    for (const auto& s : out_.states) found = found || SameText(s.name, name);
    if (!found) {
      out_.warnings.push_back({line, "the " + key + " \"" + name + "\" names no state"});
    }
  }
  for (const auto& [line, text] : pending_state_objects_) {
    const std::string kind = text.substr(0, text.find('\n'));
    const std::string name = text.substr(text.find('\n') + 1);
    bool found = false;
    for (const auto& o : out_.objects) found = found || (o.kind == kind && SameText(o.name, name));
    if (!found) {
      out_.warnings.push_back({line, "the state re-reads a " + kind + " named \"" + name +
                                         "\" that no " + kind + " block defines; the block is skipped"});
    }
  }
  std::sort(out_.warnings.begin(), out_.warnings.end(),
            [](const CheckDiagnostic& a, const CheckDiagnostic& b) { return a.line < b.line; });
}

void Walker::CheckSecurityKey(std::size_t i, const std::string& key, const std::string& value, bool state_mode) {
  if (state_mode) {
    Warn(i, key + " in a state is ignored: only the Web block itself says what pages may do");
    return;
  }
  if (key == "Sandbox") {
    const std::string word = LowerName(Trim(value));
    if (!word.empty() && word != "required")
      Warn(i, "Sandbox=" + value + " is not known: write Sandbox=Required, or leave the key out (the sandbox is on "
              "wherever it can start)");
    return;
  }
  for (const std::string& name : ParsePermissions(value).unknown) {
    std::string known;
    for (PagePermission p : AllPermissions()) known += std::string(known.empty() ? "" : ", ") + PermissionName(p);
    Warn(i, "the permission \"" + name + "\" is not known and is ignored (known: " + known + ")");
  }
}

void Walker::CheckOrigins(std::size_t i, const std::string& value, bool state_mode) {
  if (state_mode) {
    Warn(i, "TrustedOrigins in a state is ignored: only the Web block itself names trusted origins");
    return;
  }
  for (const std::string& item : SplitOrigins(value)) {
    const auto origin = OriginOf(item);
    if (!origin) {
      Warn(i, "the trusted origin \"" + item + "\" is not an http or https origin and is ignored");
    } else if (SchemeOf(item) == "http") {
      Warn(i, "the trusted origin \"" + item +
                  "\" uses http: anyone on the network path can pose as it and drive the application; use https:");
    } else if (const auto path = item.find_first_of("/?#", item.find("://") + 3);
               path != std::string::npos && item.substr(path) != "/") {
      Warn(i, "the trusted origin \"" + item + "\" has a path; only its scheme, host and port count");
    }
  }
}

}  // namespace

std::string ResolveProjectPath(const std::string& folder, const std::string& name) {
  if (name.empty()) return {};
  const std::string path = ToSlashes(name);
  // A drive letter names another machine's file system.
  if (path.size() >= 2 && path[1] == ':') return {};
  std::string full = path;
  if (path[0] != '/') {
    const std::string base = folder.empty() ? std::string(".") : folder;
    full = base + (base.back() == '/' ? "" : "/") + path;
  }
  return FindPath(full).value_or(std::string());
}

ProjectCheckResult CheckProjectLines(const Lines& lines, const std::string& project_folder) {
  ProjectCheckResult result;
  Walker(lines, project_folder, result).Run();
  return result;
}

}  // namespace ambrelet
