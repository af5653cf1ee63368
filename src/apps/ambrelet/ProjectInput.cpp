/*
 * Turns a command-line path into a project file and its folder. A folder is resolved to its
 * Config.WEX through ResolveProjectPath, and any other existing path is taken as the file itself.
 * Errors from the filesystem checks land in ec and count as the path not being there.
 */
#include "apps/ambrelet/ProjectInput.h"

#include <filesystem>

#include "project/ProjectCheck.h"

namespace ambrelet::cli {

namespace fs = std::filesystem;

bool FindProjectInput(const std::string& path, ProjectInput& out, std::string& error) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    // The authoring tool's name, in whatever case the folder holds it.
    const std::string file = ResolveProjectPath(path, "Config.WEX");
    if (file.empty()) {
      error = path + ": the folder holds no Config.WEX";
      return false;
    }
    out.file = file;
  } else if (fs::exists(path, ec)) {
    out.file = path;
  } else {
    error = path + ": no such file or folder";
    return false;
  }
  const std::string parent = fs::path(out.file).parent_path().string();
  // "Config.WEX" alone gives "./" and "proj/Config.WEX" gives "proj/".
  out.folder = (parent.empty() ? std::string(".") : parent) + (parent.ends_with('/') ? "" : "/");
  return true;
}

}  // namespace ambrelet::cli
