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
// The existing regular file path names (relative to the current folder),
// trying the exact spelling first; nullopt when none.
std::optional<std::string> FindFile(const std::string& path);

}  // namespace ambrelet
