/*
 * Sorts a changed path below a project folder into no change, a page change or a project change.
 * Each test can only return None, so the order matters: the path must lie inside the folder, then
 * hidden folders, editor leftovers, hidden names and ELF programs are dropped. Only after that do
 * the project file and runtime media count as Project; everything else is Page.
 */
#include "project/ProjectChanges.h"

#include <fstream>

#include "base/Text.h"

namespace ambrelet {

namespace {

// Only '/' separates folders, so "a/b/c.bmp" gives "c.bmp" and a name with no slash is returned
// whole.
std::string_view NameOf(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWithText(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && SameText(text.substr(text.size() - end.size()), end);
}

}  // namespace

bool IsIgnoredFolderName(std::string_view name) { return !name.empty() && name[0] == '.'; }

bool IsEditorTemporaryName(std::string_view name) {
  // An empty name has nothing to reload, so it counts as temporary.
  if (name.empty()) return true;
  if (name == "4913") return true;                        // vim's probe of the folder
  if (name.back() == '~') return true;                    // backups
  if (name[0] == '#' && name.back() == '#') return true;  // auto-saves
  if (StartsWith(name, ".#")) return true;                // lock links
  if (StartsWith(name, ".goutputstream-")) return true;   // GTK's atomic save
  for (std::string_view end : {".swp", ".swo", ".swx", ".tmp", ".part", ".crdownload"}) {
    if (EndsWithText(name, end)) return true;
  }
  return false;
}

bool IsProgramFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char magic[4] = {};
  // A file that cannot be opened or is shorter than four bytes fails the read and counts as no
  // program.
  return in.read(magic, 4) && magic[0] == 0x7F && magic[1] == 'E' && magic[2] == 'L' && magic[3] == 'F';
}

ProjectChange ClassifyProjectChange(const std::string& project_folder, const std::string& path) {
  std::string folder = project_folder;
  // The folder gets a final '/' so that "/p" does not claim "/pq/x"; a path outside the folder is
  // no change.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  if (!StartsWith(path, folder)) return ProjectChange::None;
  const std::string_view relative = std::string_view(path).substr(folder.size());
  // Any hidden folder on the way (".git/objects/…") hides the file.
  for (std::size_t start = 0; start < relative.size();) {
    const std::size_t slash = relative.find('/', start);
    if (slash == std::string_view::npos) break;
    // Only the parts before the last '/' are checked here; the file's own name is tested below.
    if (IsIgnoredFolderName(relative.substr(start, slash - start))) return ProjectChange::None;
    start = slash + 1;
  }
  const std::string_view name = NameOf(relative);
  if (IsEditorTemporaryName(name) || IsIgnoredFolderName(name)) return ProjectChange::None;
  if (IsProgramFile(path)) return ProjectChange::None;
  // This compares the whole relative path, so only the project file at the folder's root is the
  // project; "sub/Config.WEX" falls through and becomes Page.
  if (SameText(relative, "Config.WEX")) return ProjectChange::Project;
  // The runtime reads pictures (skins, buttons) and sounds itself.
  for (std::string_view end : {".bmp", ".wav"}) {
    if (EndsWithText(name, end)) return ProjectChange::Project;
  }
  return ProjectChange::Page;
}

}  // namespace ambrelet
