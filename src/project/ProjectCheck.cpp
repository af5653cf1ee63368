#include "project/ProjectCheck.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/FileLookup.h"
#include "base/Text.h"
#include "base/WebAddress.h"
#include "project/ObjectKinds.h"

namespace ambrelet {

namespace fs = std::filesystem;

namespace {

bool IsNamedKind(const KindSpec& kind) { return kind.role == KindRole::Created; }

// The line opens the nested block, and the kind reads that block.
bool Opens(const KindSpec& kind, std::string_view nested, const std::string& line) {
  if (line.size() != 7 + nested.size() || line.compare(0, 7, "Object=") != 0 ||
      line.compare(7, std::string::npos, nested) != 0) {
    return false;
  }
  return std::find(kind.nested.begin(), kind.nested.end(), nested) != kind.nested.end();
}

// The top-level block an "Object=" line opens; empty for any other line.
std::string KindOf(const std::string& line) {
  if (KeyOf(line) != "Object") return {};
  const std::string value = ValueOf(line);
  return IsTopLevelBlock(value) ? value : std::string();
}

class Walker {
 public:
  Walker(const Lines& lines, const std::string& folder, ProjectCheckResult& out)
      : lines_(lines), limit_(lines.size()), folder_(folder), out_(out) {}

  void Run() {
    std::size_t i = 2;
    while (i < lines_.size()) {
      const std::string kind = KindOf(lines_[i]);
      if (kind == "Bitmaps") {
        for (++i; i < lines_.size() && lines_[i] != "end"; ++i) {
          const std::string name = ValueOf(lines_[i]);
          out_.pictures.push_back({Line(i), name});
          CheckPicture(i, name);
        }
      } else if (kind == "GlobalVars") {
        for (++i; i < lines_.size() && lines_[i] != "end"; ++i) {
          out_.globals.push_back({Line(i), KeyOf(lines_[i])});
        }
      } else if (kind == "State") {
        ReadState(i);
      } else if (!kind.empty()) {
        ObjectSummary* object = ObjectFor(kind, i);
        ReadObject(kind, i, false, object);
      } else if (KeyOf(lines_[i]) == "Object") {
        WarnUnknownKind(i);
      }
      ++i;
    }
    CheckStateNames();
  }

 private:
  int Line(std::size_t i) const { return static_cast<int>(i) + 1; }
  void Warn(std::size_t i, std::string message) { out_.warnings.push_back({Line(i), std::move(message)}); }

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

  ObjectSummary* ObjectFor(const std::string& kind, std::size_t i) {
    const KindSpec& spec = *FindKind(kind);
    if (spec.role == KindRole::Fixed) {
      const std::string name(spec.fixed_name);
      for (auto& o : out_.objects) {
        if (o.kind == kind) return &o;
      }
      out_.objects.push_back({Line(i), kind, name, {}, {}, {}});
      return &out_.objects.back();
    }
    out_.objects.push_back({Line(i), kind, {}, {}, {}, {}});
    return &out_.objects.back();
  }

  // Reads one object block from its opening line at i; leaves i on its
  // closing line (or past the end). In state mode the Name key is ignored.
  void ReadObject(const std::string& kind_name, std::size_t& i, bool state_mode, ObjectSummary* object) {
    const KindSpec& kind_spec = *FindKind(kind_name);
    const std::string& kind = kind_name;
    for (++i; i < limit_ && lines_[i] != "end"; ++i) {
      const std::string& line = lines_[i];
      if (Opens(kind_spec, "Behaviour", line)) {
        ReadBehaviour(i, object);
        continue;
      }
      if (Opens(kind_spec, "Hooks", line)) {
        ReadScans(i, object);
        continue;
      }
      if (Opens(kind_spec, "Action", line)) {
        std::string command;
        ReadAction("Action", i, nullptr, &command);
        if (object) object->detail = command;
        continue;
      }
      const std::string key = KeyOf(line);
      if (FindKey(kind_spec, key) == nullptr) {
        if (line.find('=') == std::string::npos) {
          Warn(i, "the line \"" + line + "\" in a " + kind + " block has no \"=\" and is ignored");
        } else if (KeyOf(line) == "Object") {
          Warn(i, "\"" + line + "\" cannot stand inside a " + kind +
                      " block: it is ignored and the next \"end\" closes the " + kind + " block");
        } else {
          Warn(i, "unknown key \"" + key + "\" in a " + kind + " block is ignored");
        }
        continue;
      }
      const std::string value = ValueOf(line);
      const KeyType type = FindKey(kind_spec, key)->type;
      if (type == KeyType::Picture) CheckPicture(i, value);
      if (type == KeyType::Origins) CheckOrigins(i, value, state_mode);
      if (type == KeyType::StateName && !value.empty()) {
        state_refs_.push_back({Line(i), key + "=" + value});
      }
      if (!object) continue;
      if (key == "Style" && kind != "Toolweb") object->detail = value;
      if (type == KeyType::Name && IsNamedKind(kind_spec) && !state_mode) {
        object->name = value;
        RegisterName(i, kind, value);
      }
    }
  }

  void RegisterName(std::size_t i, const std::string& kind, const std::string& name) {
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

  void ReadBehaviour(std::size_t& i, ObjectSummary* object) {
    for (++i; i < limit_ && lines_[i] != "end"; ++i) {
      if (KeyOf(lines_[i]) != "ActionList") {
        Warn(i, "the line \"" + lines_[i] + "\" in a behaviour block is ignored");
        continue;
      }
      ListSummary list{Line(i), ValueOf(lines_[i]), 0};
      ++i;  // the list's own opening line, never read
      for (++i; i < limit_ && lines_[i] != "end"; ++i) {
        if (lines_[i] == "Object=Action") {
          ReadAction("Action", i, nullptr, nullptr);
          ++list.actions;
        } else {
          Warn(i, "the line \"" + lines_[i] + "\" in the action list \"" + list.name +
                      "\" is ignored");
        }
      }
      if (object) object->lists.push_back(list);
      if (i >= limit_) return;
    }
  }

  void ReadScans(std::size_t& i, ObjectSummary* object) {
    for (++i; i < limit_ && lines_[i] != "end"; ++i) {
      if (KeyOf(lines_[i]) != "Hook") {
        Warn(i, "the line \"" + lines_[i] + "\" in a scan list is ignored");
        continue;
      }
      ScanSummary scan{Line(i), ValueOf(lines_[i]), {}, {}, {}};
      ++i;  // the scan's own opening line, never read
      ReadAction("Hook", i, &scan, nullptr);
      if (object) object->scans.push_back(scan);
      if (i >= limit_) return;
    }
  }

  // A plain block of action keys from the line before its first key.
  void ReadAction(const std::string& kind, std::size_t& i, ScanSummary* scan, std::string* command) {
    const KindSpec& kind_spec = *FindKind(kind);
    for (++i; i < limit_ && lines_[i] != "end"; ++i) {
      const std::string key = KeyOf(lines_[i]);
      if (FindKey(kind_spec, key) == nullptr) {
        Warn(i, "unknown key \"" + (key.empty() ? lines_[i] : key) + "\" in " +
                    (kind == "Hook" ? "a scan" : "an action") + " is ignored");
        continue;
      }
      const std::string value = ValueOf(lines_[i]);
      if (scan && key == "Source") scan->source = value;
      if (scan && key == "Target") scan->target = value;
      if (scan && key == "Command") scan->command = value;
      if (command && key == "Command") *command = value;
    }
  }

  void ReadState(std::size_t& i) {
    const std::size_t opening = i;
    ++i;
    if (i >= lines_.size()) return;
    StateSummary state{Line(opening), ValueOf(lines_[i]), {}, {}};
    for (const auto& s : out_.states) {
      if (SameText(s.name, state.name)) {
        Warn(i, "the state name \"" + state.name + "\" is already taken at line " +
                    std::to_string(s.line) + "; every lookup finds the first one");
        break;
      }
    }
    std::size_t end = i + 1;
    while (end < lines_.size() && lines_[end] != "endState") ++end;
    // The body is re-read with the grammar of states: named kinds carry
    // their object's name on the line after the opening line.
    for (std::size_t j = i + 1; j < end; ++j) {
      const std::string kind = KindOf(lines_[j]);
      if (kind.empty() || FindKind(kind) == nullptr) {
        if (!kind.empty()) {
          Warn(j, "a \"" + kind + "\" block inside a state is not re-read; its lines are passed over");
        }
        continue;
      }
      std::string label = kind;
      if (IsNamedKind(*FindKind(kind))) {
        const std::string name = j + 1 < end ? ValueOf(lines_[j + 1]) : std::string();
        label += " " + name;
        pending_state_objects_.push_back({Line(j), kind + "\n" + name});
      }
      state.blocks.push_back(label);
      // Keys of the block, stopping at the state's end.
      limit_ = end;
      std::size_t k = j;
      ReadObject(kind, k, true, nullptr);
      limit_ = lines_.size();
      if (k >= end) {
        Warn(j, "the " + kind + " block in the state \"" + state.name +
                    "\" is not closed: \"endState\" comes before its \"end\"");
      }
      state.block_lines.emplace_back(Line(j), Line(std::min(k, end)));
      j = k < end ? k : end;
    }
    out_.states.push_back(state);
    i = end;
  }

  void CheckStateNames() {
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

  // Pages of these origins may drive the application through its script
  // bridge.
  void CheckOrigins(std::size_t i, const std::string& value, bool state_mode) {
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

  void CheckPicture(std::size_t i, const std::string& name) {
    if (folder_.empty() || name.empty()) return;
    if (ResolveProjectPath(folder_, name).empty()) {
      Warn(i, "the picture \"" + name + "\" does not exist");
    }
  }

  const Lines& lines_;
  std::size_t limit_;  // the end of the lines being walked (a state's "endState")
  std::string folder_;
  ProjectCheckResult& out_;
  std::vector<NamedLine> names_;
  std::vector<NamedLine> state_refs_;
  std::vector<NamedLine> pending_state_objects_;
};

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
