#pragma once
// A separate pass over the lines of a project file for people who write
// projects: what the file describes (objects, states, globals, scans,
// action lists) and warnings about things that load but probably do not
// do what was meant (keys no kind knows, duplicate names, a NormalState
// naming no state, pictures that do not exist). It follows the loader's
// grammar line by line and never changes what loading does.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "project/TBWex.h"

namespace ambrelet {

struct CheckDiagnostic {
  int line = 0;  // 1-based; 0 for the whole file
  std::string message;
  std::string code;  // one of project/CheckCodes
  int column = 1;    // 1-based, of the value the warning is about
};

struct NamedLine {
  int line = 0;
  std::string name;
};

struct ScanSummary {
  int line = 0;
  std::string match, source, target, command;
};

struct ListSummary {
  int line = 0;
  std::string name;
  int actions = 0;
};

// An action as the file spells it: a button's press action, an element of
// an action list or a scan, at the top level or in a state's block.
struct ActionSummary {
  enum class Where { Press, List, Scan };
  int line = 0;  // its "Object=Action" or "Hook=" line
  Where where = Where::Press;
  bool in_state = false;
  // The top-level object whose block holds it (an index into objects);
  // npos for one in a state's block.
  std::size_t object = static_cast<std::size_t>(-1);
  std::string list;  // the action list it is an element of
  std::string target, command, parameter, source;
  int target_line = 0, command_line = 0, parameter_line = 0, source_line = 0;
};

struct ObjectSummary {
  int line = 0;           // the opening line
  std::string kind;       // "MainDialog", "Web", "Toolweb", "Panel", "Label", "Button", "Edit"
  std::string name;       // "Main Dialog", "Main Web" or the Name key; may be empty
  std::string detail;     // the Style of labels, edits and panels; the press command of buttons
  std::vector<ScanSummary> scans;
  std::vector<ListSummary> lists;
  NamedLine start_page;  // the last Startpage line of its blocks (name: the value)
};

struct StateSummary {
  int line = 0;
  std::string name;
  std::vector<std::string> blocks;  // "Button Back", "MainDialog", ...
  // Each block's opening and closing line (the closing one is the
  // state's "endState" line when the block is not closed).
  std::vector<std::pair<int, int>> block_lines;
};

struct ProjectCheckResult {
  // Objects in file order; two blocks of the same fixed kind ("MainDialog",
  // "Web") add to one entry.
  std::vector<ObjectSummary> objects;
  std::vector<StateSummary> states;
  std::vector<NamedLine> globals;
  std::vector<NamedLine> pictures;  // the Bitmaps block
  std::vector<ActionSummary> actions;  // in file order
  std::vector<CheckDiagnostic> warnings;
};

// A width or height beyond this is a typing mistake: no screen is larger.
inline constexpr int kMaxSensibleSize = 16384;

// Checks decoded project lines. project_folder is where relative picture
// names are looked up ("" skips the picture check).
ProjectCheckResult CheckProjectLines(const Lines& lines, const std::string& project_folder);

// The column of the value of a "Key=value" line (1 when it has no "=").
int ValueColumn(const std::string& line);

// The candidate a mistyped name most likely meant: one equal ignoring case,
// one that begins with it, or one a letter or two away. "" when none is
// near enough to suggest.
std::string NearestName(std::string_view word, const std::vector<std::string>& candidates);

// Finds a file named as a project names it (backslashes, any case) below
// folder: "\" becomes "/", and when the exact path does not exist each
// component is matched ignoring case. Absolute names are taken as they
// are. Answers the path found, or "" when there is none.
std::string ResolveProjectPath(const std::string& folder, const std::string& name);

}  // namespace ambrelet
