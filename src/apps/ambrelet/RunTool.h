#pragma once
// Runs another program (never through a shell) and collects what it says.

#include <string>
#include <vector>

namespace ambrelet::cli {

struct ToolResult {
  int status = -1;     // the exit status; -1 when it could not start or was killed
  std::string output;  // stdout, then stderr when merged
  std::string errors;  // stderr
};

// Runs argv[0] (looked up on PATH) in folder (or the current one when
// empty) with stdin from /dev/null.
ToolResult RunTool(const std::vector<std::string>& argv, const std::string& folder = "");

// Whether a program of that name is on PATH.
bool OnPath(const std::string& program);

}  // namespace ambrelet::cli
