#pragma once
// Finding the files a project names. Project texts keep their
// backslashes; here they become '/', and when the exact path does not
// exist each component is matched ignoring letter case.

#include <optional>
#include <string>

namespace ambrelet {

// Backslashes to '/'.
std::string ToSlashes(const std::string& path);
// Absolute after the backslash conversion.
bool IsAbsolutePath(const std::string& path);
// The existing file or folder path names (relative to the current
// folder): the exact spelling when it exists, else each component matched
// ignoring letter case (Latin-1 letters too; the first match in name
// order); nullopt when nothing matches.
std::optional<std::string> FindPath(const std::string& path);
// As FindPath, for regular files only.
std::optional<std::string> FindFile(const std::string& path);

// A path as the project wrote it, made usable here: "\\" becomes "/",
// doubled separators collapse, and when the exact path does not exist each
// component is matched ignoring case. Answers the exact converted path
// when nothing matches.
std::string ResolveLocalPath(const std::string& path);

}  // namespace ambrelet
