/*
 * Builds a self-extracting bundle from a project folder. PackProject checks the folder, then
 * writes into the scratch folder flat archives of the pictures and sounds and tree archives of
 * Additional/ and every other subfolder. It returns the members of the outer archive and the
 * relative paths of the files the bundle carries. BundleProject writes those members as Data.Wex
 * and appends it to the runtime program; the ScratchFolder must outlive both steps, since the
 * members point into it. Links are admitted only when they resolve inside the project, and
 * programs that already carry a payload are left out so that runs do not nest.
 */
#include "packaging/Bundle.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "base/FileUtil.h"
#include "packaging/Payload.h"
#include "base/Text.h"

namespace ambrelet {
namespace {

// Throws when the folder cannot be opened; names come back sorted by byte value, so the archives
// list the same folder's members in the same order on every run.
std::vector<std::string> SortedEntries(const std::string& folder) {
  std::vector<std::string> names;
  DIR* d = opendir(folder.c_str());
  if (!d) throw Error("Unable to read folder " + folder + ": " + std::strerror(errno));
  while (dirent* ent = readdir(d)) {
    std::string n = ent->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

// Returns an empty string when the path cannot be resolved, as for a missing target or a dangling
// link; callers treat empty as not inside the project.
std::string RealPath(const std::string& path) {
  char buf[PATH_MAX];
  return realpath(path.c_str(), buf) ? std::string(buf) : std::string();
}

// Names of the members the bundle itself carries; a top-level entry with such a name would clash
// with them at unpack time, so PackProject leaves it out.
bool IsGenerated(const std::string& name) {
  return SameText(name, "Data.Wex") || SameText(name, "gfx.x") || SameText(name, "snd.x") ||
         SameText(name, "Additional.x");
}

// Regular files below folder, as "<prefix><name>" paths with '/': what a
// tree archive of it carries (links and plain "<name>.x" files stay out).
void ListTreeFiles(const std::string& folder, const std::string& prefix, std::vector<std::string>& out) {
  for (const auto& n : SortedEntries(folder)) {
    const std::string path = folder + "/" + n;
    struct stat st {};
    // Entries that vanish or cannot be stat'ed are skipped silently; lstat does not follow a link,
    // so a link is neither a folder nor a regular file here and stays out of the list.
    if (lstat(path.c_str(), &st) != 0) continue;
    if (S_ISDIR(st.st_mode)) ListTreeFiles(path, prefix + n + "/", out);
    else if (S_ISREG(st.st_mode) && !(n.size() > 2 && SameText(n.substr(n.size() - 2), ".x"))) out.push_back(prefix + n);
  }
}

// The archives in the payload are stored as they are: the start-up then
// reads them in place instead of writing and reading them again.
TZLBSource NestedMember(const std::string& file, const std::string& name) {
  TZLBSource s{file, name, ""};
  s.Store = true;
  return s;
}

}  // namespace

ScratchFolder::ScratchFolder(const std::string& prefix) {
  // mkdtemp replaces the trailing XXXXXX in place, so tmpl names the created folder afterwards;
  // the trailing '/' lets callers append a file name directly.
  std::string tmpl = TempDirectory() + "/" + prefix + "-XXXXXX";
  if (!mkdtemp(tmpl.data())) throw Error("Unable to create a temporary folder: " + std::string(std::strerror(errno)));
  path_ = tmpl + "/";
}

ScratchFolder::~ScratchFolder() {
  // A destructor must not throw, above all during unwinding; a failed cleanup leaves the folder
  // behind rather than ending the program.
  try {
    DeleteFolderTree(path_);
  } catch (...) {
  }
}

ProjectPayload PackProject(const BundleOptions& o, const std::string& scratch_folder, TZLBArchive& writer) {
  std::string project = o.ProjectFolder;
  while (project.size() > 1 && project.back() == '/') project.pop_back();
  if (IsRegularFile(project)) {
    // Often a bundle made before: the installer is made from its folder.
    throw Error(project + ": is a file; give the project folder" +
                (HasPayload(project) ? " this program was bundled from" : ""));
  }
  if (!IsFolder(project)) throw Error(project + ": no such project folder");
  const std::string config = FindEntryIgnoringCase(project, "Config.WEX");
  if (config.empty() || !IsRegularFile(project + "/" + config)) {
    throw Error(project + ": the project folder has no Config.WEX");
  }
  const std::string graphics = FindEntryIgnoringCase(project, "Graphics");
  if (graphics.empty() || !IsFolder(project + "/" + graphics)) {
    throw Error(project + ": the project folder has no Graphics folder");
  }
  if (!IsRegularFile(o.Runtime)) throw Error(o.Runtime + ": no runtime program there (use --runtime)");
  // Checked before any packing, so a wrong runtime fails the run before time is spent on archives.
  if (access(o.Runtime.c_str(), X_OK) != 0) throw Error(o.Runtime + ": the runtime program is not executable");

  // A link is bundled only when it leads to a place inside the project.
  const std::string project_real = RealPath(project);
  // False when the path cannot be stat'ed, true for anything that is not a link, and for a link
  // true only when its target lies strictly below the project: with the project at /p, a link to
  // /p/img passes, while links to /p itself or to /pics fail the prefix-and-slash test.
  auto admitted = [&](const std::string& path) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0) return false;
    if (!S_ISLNK(st.st_mode)) return true;
    const std::string real = RealPath(path);
    if (!real.empty() && real.size() > project_real.size() &&
        real.compare(0, project_real.size(), project_real) == 0 && real[project_real.size()] == '/') {
      return true;
    }
    if (o.OnWarning) o.OnWarning(path + ": a link that leads outside the project; left out");
    return false;
  };
  // A folder named like the pictures' or sounds' archive would become a
  // second gfx.x or snd.x and replace them.
  for (const auto& n : SortedEntries(project)) {
    // Only folders are refused here; a plain file named gfx or snd is handled by the later
    // top-level loop.
    if ((SameText(n, "gfx") || SameText(n, "snd")) && IsFolder(project + "/" + n)) {
      throw Error(project + "/" + n + ": a folder of this name would replace the " +
                  (SameText(n, "gfx") ? "pictures (gfx.x)" : "sounds (snd.x)") +
                  " in the bundle; rename it");
    }
  }

  // scratch_folder is expected to end in '/', as ScratchFolder's path does, so names are appended
  // directly.
  auto scratch = [&](const std::string& name) { return scratch_folder + name; };
  ProjectPayload out;
  auto step = [&](const std::string& s) {
    if (o.OnStep) o.OnStep(s);
  };
  auto warn = [&](const std::string& s) {
    if (o.OnWarning) o.OnWarning(s);
  };

  // What this tool wrote before, a bundle or an installer (a program with
  // a payload), is never packed again: each run would carry the one
  // before it and grow.
  auto inside_project = [&](const std::string& real) {
    return !real.empty() && real.size() > project_real.size() &&
           real.compare(0, project_real.size(), project_real) == 0 && real[project_real.size()] == '/';
  };
  if (!o.Output.empty()) {
    // The folder part of Output: "." for a bare name, "/" for a name directly under the root such
    // as "/bundle", and "out" for "out/app".
    std::string out_folder = o.Output.find('/') == std::string::npos ? std::string(".") : o.Output.substr(0, o.Output.find_last_of('/'));
    if (out_folder.empty()) out_folder = "/";
    // The added '/' makes an output folder equal to the project itself count as inside too: with
    // the project at /p, "/p/" passes the prefix test.
    if (inside_project(RealPath(out_folder) + "/")) {
      warn(o.Output + ": the output lands inside the project folder; later runs leave it out, but a folder outside the project is better");
    }
  }
  const auto made_by_us = [](const std::string& path) { return IsRegularFile(path) && HasPayload(path); };

  // Pictures and sounds are unpacked flat, so only their files are taken.
  auto flat_archive = [&](const std::string& folder_name, const std::string& archive, const char* unpacked) {
    const std::string folder = project + "/" + folder_name;
    std::vector<TZLBSource> files;
    // Flat: a subfolder is warned about and not descended into, and each file is listed as
    // "<unpacked>/<name>", with the given spelling (Graphics, Sounds) whatever case the project
    // folder uses.
    for (const auto& n : SortedEntries(folder)) {
      if (!admitted(folder + "/" + n)) continue;
      if (IsRegularFile(folder + "/" + n)) {
        files.push_back({folder + "/" + n, n, ""});
        out.Files.push_back(std::string(unpacked) + "/" + n);
      } else {
        warn(folder + "/" + n + ": only files are bundled from " + folder_name + "/; left out");
      }
    }
    step("Packing " + folder_name + " (" + std::to_string(files.size()) + " files)");
    writer.CreateArchive(archive, files);
  };

  // Config.WEX goes first, under this spelling whatever case it has in the project.
  out.Members = {{project + "/" + config, "Config.WEX", ""}};
  out.Files.push_back("Config.WEX");
  flat_archive(graphics, scratch("gfx.x"), "Graphics");
  out.Members.push_back(NestedMember(scratch("gfx.x"), "gfx.x"));

  const std::string sounds = FindEntryIgnoringCase(project, "Sounds");
  if (!sounds.empty() && IsFolder(project + "/" + sounds)) {
    flat_archive(sounds, scratch("snd.x"), "Sounds");
    out.Members.push_back(NestedMember(scratch("snd.x"), "snd.x"));
  }

  // Additional files: the contents of Additional/ land in Additional/ again.
  TreeArchiveOptions tree;
  tree.LeaveOutPlainX = true;
  tree.Root = project;
  tree.OnWarning = o.OnWarning;
  // Inside trees, programs that carry a payload are dropped with a warning, the same rule the
  // top-level loop applies.
  tree.LeaveOut = [&](const std::string& path) {
    if (!made_by_us(path)) return false;
    warn(path + ": a program made by ambrelet bundle or setup; left out");
    return true;
  };
  std::vector<std::string> additional;
  const std::string additional_name = FindEntryIgnoringCase(project, "Additional");
  if (!additional_name.empty() && IsFolder(project + "/" + additional_name)) {
    for (const auto& n : SortedEntries(project + "/" + additional_name)) {
      additional.push_back(project + "/" + additional_name + "/" + n);
    }
    // The listing uses the fixed prefix "Additional/", whatever case the project's folder name
    // has.
    ListTreeFiles(project + "/" + additional_name, "Additional/", out.Files);
  }
  // A missing or empty Additional folder adds no member at all.
  if (!additional.empty()) {
    step("Packing additional files");
    CreateTreeArchive(writer, scratch("Additional.x"), additional, tree);
    out.Members.push_back(NestedMember(scratch("Additional.x"), "Additional.x"));
  }

  // Any other folder keeps its place too: it travels as a nested archive
  // "<folder>.x" that the start-up unpacks next to the project file.
  std::vector<TZLBSource> top_files;
  for (const auto& n : SortedEntries(project)) {
    // The entries already handled are skipped by name; sounds and additional_name may be empty,
    // which matches no entry, since readdir never returns an empty name.
    if (n == config || n == graphics || n == sounds || n == additional_name) continue;
    const std::string path = project + "/" + n;
    if (!admitted(path)) continue;
    if (made_by_us(path)) {
      warn(path + ": a program made by ambrelet bundle or setup; left out");
      continue;
    }
    const bool nested_name = n.size() > 2 && SameText(n.substr(n.size() - 2), ".x");
    // A top-level regular file ending in ".x", or any entry named like a generated member, is left
    // out; a folder such as foo.x is still packed, as foo.x.x.
    if (IsGenerated(n) || (nested_name && IsRegularFile(path))) {
      warn(path + ": a name the start-up would unpack as a folder; left out");
    } else if (IsFolder(path)) {
      step("Packing " + n);
      std::vector<std::string> children;
      for (const auto& c : SortedEntries(path)) children.push_back(path + "/" + c);
      CreateTreeArchive(writer, scratch(n + ".x"), children, tree);
      top_files.push_back(NestedMember(scratch(n + ".x"), n + ".x"));
      ListTreeFiles(path, n + "/", out.Files);
    } else if (IsRegularFile(path)) {
      top_files.push_back({path, n, ""});
      out.Files.push_back(n);
    }
  }
  // Loose top-level files and folder archives follow Config.WEX, gfx.x, snd.x and Additional.x, in
  // sorted name order.
  out.Members.insert(out.Members.end(), top_files.begin(), top_files.end());
  return out;
}

void BundleProject(const BundleOptions& o) {
  // The scratch folder lives until this function returns, after AppendPayload has read Data.Wex;
  // the nested archives in it are deleted then.
  ScratchFolder scratch("ambrelet-bundle");
  TZLBArchive writer;
  // The one writer, with this level and progress callback, makes every nested archive as well as
  // the outer Data.Wex.
  writer.CompressionLevel = o.Level;
  writer.OnProgress = o.OnProgress;
  const ProjectPayload payload = PackProject(o, scratch.Path(), writer);
  if (o.OnStep) o.OnStep("Packing Data.Wex");
  writer.CreateArchive(scratch.Path() + "Data.Wex", payload.Members);
  if (o.OnStep) o.OnStep("Writing " + o.Output);
  AppendPayload(o.Runtime, scratch.Path() + "Data.Wex", o.Output);
}

}  // namespace ambrelet
