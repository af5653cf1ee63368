#pragma once
// What "ambrelet check" knows about what a project does, beyond its layout:
// commands and targets as the dispatch finds them, the states they name,
// what scans watch, the pages a view opens, the controls no state places
// and action lists that run themselves again. It reads the same command
// tables, kinds and scan sources the runtime runs with.

#include <string>
#include <vector>

#include "project/ProjectCheck.h"
#include "project/ProjectFile.h"

namespace ambrelet {

// Adds the warnings about r (checked from lines; folder is the project
// folder, "" to skip the file checks) to out.
void CheckProgram(const Lines& lines, const ProjectCheckResult& r, const std::string& folder,
                  std::vector<CheckDiagnostic>& out);

// Every warning check gives a project without loading it: the line pass
// and the pass above, sorted by line. (The check also applies every state
// to an inert host: runtime/StateCheck.)
std::vector<CheckDiagnostic> CheckProjectWarnings(const Lines& lines, const std::string& folder);

}  // namespace ambrelet
