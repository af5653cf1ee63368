#pragma once
// Applies every block of every state of a loaded project, one at a time:
// what would fail when the runtime applies the state (a bad number, a
// block that does not read) is found at its line before anyone sees it.
// Used by "ambrelet check" and by the live reload.

#include <vector>

#include "project/ProjectCheck.h"
#include "project/ProjectFile.h"

namespace ambrelet {

class TQXBuilder;

// host has loaded the project whose lines and check result are given; its
// objects are changed, so it is one made for the purpose.
void ApplyStatesInCheckMode(TQXBuilder& host, const Lines& lines, const ProjectCheckResult& r,
                            std::vector<CheckDiagnostic>& out);

}  // namespace ambrelet
