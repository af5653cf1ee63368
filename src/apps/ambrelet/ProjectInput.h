#pragma once
// Where the project-file commands find their input: a project folder (its
// Config.WEX) or a project file of any name.

#include <string>

namespace ambrelet::cli {

struct ProjectInput {
  std::string file;    // the project file
  std::string folder;  // its folder, ending with "/"
};

// Answers false and a message when the path is neither.
bool FindProjectInput(const std::string& path, ProjectInput& out, std::string& error);

}  // namespace ambrelet::cli
