#include "installer/Installation.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <optional>
#include <tuple>
#include <vector>

#include "installer/DesktopEntry.h"
#include "installer/SetupLogReader.h"
#include "installer/SetupTexts.h"
#include "base/AtomicFile.h"
#include "base/FileUtil.h"
#include "base/FileLookup.h"
#include "base/Text.h"

namespace ambrelet {
namespace {

std::string WithoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Join(const std::string& folder, const std::string& name) {
  return WithoutSlash(folder) + "/" + name;
}

std::string Reason() { return std::strerror(errno); }

void MakeFolders(const std::string& folder) {
  if (!ForceFolders(folder)) throw InstallError(InstallFailure::CreateFolder, folder, {}, Reason());
}

// Copies into a new file beside target, placed over target only by the
// batch's commit, so an existing file (even a running program) is
// replaced whole or not at all.
void CopyFile(const std::string& source, const std::string& target, const std::string& entry, bool program,
              AtomicFileBatch& batch) {
  UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!in || ::fstat(in.get(), &st) != 0) throw InstallError(InstallFailure::CopyFile, entry, {}, Reason());
  if (!S_ISREG(st.st_mode)) throw InstallError(InstallFailure::CopyFile, entry, {}, "not a regular file");
  const auto fail = [&](int err) { return InstallError(InstallFailure::CopyFile, entry, target, std::strerror(err)); };
  try {
    const int out = batch.Open(target);
    off_t left = st.st_size;
    // In the kernel, without passing through this process; a file system
    // that can share the blocks does so.
    bool ranged = true;
    while (left > 0) {
      const std::size_t chunk = static_cast<std::size_t>(std::min<off_t>(left, 1 << 30));
      ssize_t n = ranged ? ::copy_file_range(in.get(), nullptr, out, nullptr, chunk, 0) : ::sendfile(out, in.get(), nullptr, chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && ranged && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        ranged = false;
        continue;
      }
      if (n <= 0) {
        const int err = n == 0 ? EIO : errno;
        batch.Abandon();
        throw fail(err);
      }
      left -= n;
    }
    batch.Close(program ? 0755 : (st.st_mode & 0777));
  } catch (const FileWriteError& e) {
    throw fail(e.Code());
  }
}

std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
  }
  return names;
}

// The temporary copies "<name>.tmp-XXXXXX" (see AtomicFileBatch) that a
// killed run left beside path: only regular files of exactly that naming.
void RemoveCopyDebris(const std::string& path) {
  const std::string folder = path.substr(0, path.rfind('/'));
  const std::string prefix = path.substr(path.rfind('/') + 1) + ".tmp-";
  for (const std::string& name : ListFolder(folder)) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; })) {
      continue;
    }
    struct stat st {};
    const std::string debris = folder + "/" + name;
    if (::lstat(debris.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(debris.c_str());
  }
}

void SaveLogNow(const TSetupLogBook& log) {
  try {
    log.SaveLog();
  } catch (const FileWriteError& e) {
    throw InstallError(InstallFailure::WriteEntry, log.LogFile, {}, std::strerror(e.Code()));
  }
}

void WriteShortcut(const Shortcut& s, bool executable) {
  try {
    CreateShortcut(s, executable);
  } catch (const FileWriteError& e) {
    throw InstallError(InstallFailure::WriteEntry, s.LinkFile, {}, std::strerror(e.Code()));
  }
}

// A folder Setup writes into must not be a symbolic link: as root it could
// lead into a user's files.
void RefuseLink(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) throw InstallError(InstallFailure::LinkedFolder, folder);
}

std::string FileNamePart(const std::string& path) {
  const std::string p = ToSlashes(path);
  return p.substr(p.find_last_of('/') + 1);
}

Shortcut ProgramShortcut(const SetupDescription& d, const InstallChoices& c, const std::string& link) {
  Shortcut s;
  s.LinkFile = link;
  s.Name = d.AmbreletTitle;
  s.Target = Join(c.Destination, ToSlashes(d.TargetFile));
  s.Description = d.AmbreletTitle;
  s.WorkingFolder = WithoutSlash(c.Destination);
  s.Categories = d.Categories;
  if (!Trim(d.Icon).empty()) {
    const std::string icon = ToSlashes(d.Icon);
    s.Icon = icon[0] == '/' ? icon : Join(c.Destination, icon);
  }
  return s;
}

}  // namespace

int CopyProgressValue(std::size_t i, std::size_t n) {
  return n == 0 ? 0 : static_cast<int>(i * (100 / n));
}

std::string DefaultDestination(const SetupDescription& d, IShell& shell) {
  return shell.ProgramFilesFolder() + ToSlashes(d.Destination);
}

void InstallFiles(const SetupDescription& d, const std::string& work_folder, const InstallChoices& c,
                  InstallEnvironment& env, TSetupLogBook& log,
                  const std::function<void(const std::string& message, int progress)>& progress) {
  const bool group = !Trim(c.Folder).empty();
  if (group && !IsPlainName(c.Folder)) throw InstallError(InstallFailure::BadGroupName, c.Folder);
  if (Trim(c.Destination).empty()) throw InstallError(InstallFailure::NoDestination, {});
  const std::string dest = WithoutSlash(c.Destination);
  const std::string group_folder = group ? Join(env.ProgramsFolder, c.Folder) : std::string();
  if (group) {
    RefuseLink(env.ProgramsFolder);
    RefuseLink(group_folder);
  }
  if (env.AwaitPayload) {
    try {
      env.AwaitPayload();
    } catch (const InstallError&) {
      throw;
    } catch (const Error& e) {
      throw InstallError(InstallFailure::Payload, {}, {}, e.what());
    }
  }

  // Where each entry comes from and goes, in list order.
  struct Copy {
    std::string entry, source, target;
    bool program;
  };
  std::vector<Copy> copies;
  for (const std::string& entry : d.Addfile) {
    // The payload was written on a system that ignores letter case: the
    // installed file takes the spelling the payload really has.
    const std::string wanted = work_folder + ToSlashes(entry);
    const std::string source = FindFile(wanted).value_or(wanted);
    const std::string relative = source.substr(std::min(work_folder.size(), source.size()));
    // Archives keep no file modes: the programs get their run bits here.
    const bool program = SameText(relative, ToSlashes(d.TargetFile)) || SameText(relative, kUninstallProgram);
    copies.push_back({entry, source, Join(dest, relative), program});
  }

  NameLog(d, c, log);
  MakeFolders(dest);
  RefuseLink(dest);
  // What an earlier installation of the same title here logged stays
  // listed: its group folder, a desktop entry not chosen this time.
  try {
    const SetupLog earlier = ReadSetupLog(log.LogFile);
    if (earlier.key == log.KeyName) {
      std::vector<std::string> lines;
      for (const auto& e : earlier.entries) {
        const char* kind = e.kind == SetupLogEntry::Kind::Link       ? "LINK="
                           : e.kind == SetupLogEntry::Kind::CopyFile ? "COPYFILE="
                                                                     : "DIRECTORY=";
        lines.push_back(kind + e.path);
      }
      log.KeepEarlier(std::move(lines));
    }
  } catch (const Error&) {
    // No earlier log, or one that is not ours to continue.
  }
  log.LogDirectory(dest);
  for (const Copy& copy : copies) RemoveCopyDebris(copy.target);

  // Uninstall and the uninstall entry first: whatever happens next, what
  // is installed can be removed again.
  const auto uninstall = std::find_if(copies.begin(), copies.end(),
                                      [&](const Copy& copy) { return SameText(NameOf(copy.target), kUninstallProgram) &&
                                                                    FolderOf(copy.target) == dest + "/"; });
  if (uninstall != copies.end()) {
    log.LogCopiedFile(uninstall->target);
    SaveLogNow(log);
    AtomicFileBatch batch;
    CopyFile(uninstall->source, uninstall->target, uninstall->entry, true, batch);
    try {
      batch.Commit([](const std::string&) {});
    } catch (const FileWriteError& e) {
      throw InstallError(InstallFailure::PlaceFiles, dest, {}, e.what());
    }
  }
  // Failing to register is not fatal: the log still lets Uninstall run.
  if (env.UninstallRegistry.Write(log.KeyName, "DisplayName", log.AppName)) {
    env.UninstallRegistry.Write(log.KeyName, "UninstallString", Join(dest, kUninstallProgram));
    env.UninstallRegistry.Write(log.KeyName, "Language", d.Language);
  }

  // Every file is listed before its copy starts: a run killed while
  // copying leaves only what the log names (and temporaries beside them).
  for (const char* sub : {"Graphics", "Sounds", "Additional"}) log.LogDirectory(Join(dest, sub));
  const auto is_uninstall = [&](const Copy& copy) { return uninstall != copies.end() && &copy == &*uninstall; };
  for (const Copy& copy : copies) {
    if (!is_uninstall(copy)) log.LogCopiedFile(copy.target);
  }
  SaveLogNow(log);
  for (const char* sub : {"Graphics", "Sounds", "Additional"}) MakeFolders(Join(dest, sub));

  // The copies reach their names together once all are written (see
  // AtomicFileBatch); a failure places those copied before it.
  AtomicFileBatch batch;
  const auto commit = [&] { batch.Commit([](const std::string&) {}); };
  const std::size_t n = copies.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Copy& copy = copies[i];
    if (progress) progress(CopyingMessage(copy.entry), CopyProgressValue(i, n));
    if (is_uninstall(copy)) continue;
    try {
      const std::string folder = FolderOf(copy.target);
      if (!IsFolder(folder)) MakeFolders(folder);
      CopyFile(copy.source, copy.target, copy.entry, copy.program, batch);
    } catch (const InstallError&) {
      try {
        commit();
      } catch (const FileWriteError&) {
      }
      throw;
    }
  }
  try {
    commit();
  } catch (const FileWriteError& e) {
    throw InstallError(InstallFailure::PlaceFiles, dest, {}, e.what());
  }

  if (!group) return;
  // The group and its entries, listed before they are made.
  const bool new_group = !IsFolder(group_folder);
  if (new_group) log.LogDirectory(group_folder);
  const Shortcut program = ProgramShortcut(d, c, Join(group_folder, d.AmbreletTitle + ".desktop"));
  Shortcut remover;
  remover.LinkFile = Join(group_folder, std::string(kUninstallProgram) + ".desktop");
  remover.Name = std::string("Uninstall ") + d.AmbreletTitle;
  remover.Target = Join(dest, kUninstallProgram);
  remover.Description = "Uninstall " + d.AmbreletTitle;
  remover.WorkingFolder = dest;
  std::vector<Shortcut> entries = {program, remover};
  if (d.HasReadMe()) {
    Shortcut readme;
    readme.LinkFile = Join(group_folder, FileNamePart(d.ReadMe) + ".desktop");
    readme.Name = FileNamePart(d.ReadMe);
    readme.Description = FileNamePart(d.ReadMe);
    // The desktop's opener shows the text in the default text editor.
    readme.Target = "xdg-open";
    readme.Arguments = {Join(dest, ToSlashes(d.ReadMe))};
    entries.push_back(readme);
  }
  for (const Shortcut& s : entries) log.LogLink(s.LinkFile);
  // The group as a submenu: a menu file merged into the applications menu
  // and the .directory entry that names it.
  const bool submenu = !env.MenuMergeFolder.empty() && !env.DirectoryEntriesFolder.empty();
  SubMenu menu{c.Folder, "ambrelet-" + d.AmbreletTitle, dest, {}};
  for (const Shortcut& s : entries) menu.Entries.push_back(c.Folder + "-" + NameOf(s.LinkFile));
  const std::string menu_file = Join(env.MenuMergeFolder, menu.Id + ".menu");
  const std::string directory_file = Join(env.DirectoryEntriesFolder, menu.Id + ".directory");
  if (submenu) {
    log.LogLink(directory_file);
    log.LogLink(menu_file);
  }
  SaveLogNow(log);
  if (new_group) {
    // A fresh account may not have its applications folder yet.
    MakeFolders(env.ProgramsFolder);
    if (::mkdir(group_folder.c_str(), 0755) != 0 && errno != EEXIST) {
      throw InstallError(InstallFailure::CreateGroup, group_folder, {}, Reason());
    }
    RefuseLink(group_folder);
  }
  for (const Shortcut& s : entries) WriteShortcut(s, false);
  if (!submenu) return;
  for (const auto& [folder, file, text] :
       {std::tuple{env.DirectoryEntriesFolder, directory_file, DirectoryEntryText(menu)},
        std::tuple{env.MenuMergeFolder, menu_file, MenuMergeText(menu)}}) {
    MakeFolders(folder);
    RefuseLink(folder);
    try {
      WriteFileAtomically(file, text);
    } catch (const FileWriteError& e) {
      throw InstallError(InstallFailure::WriteEntry, file, {}, std::strerror(e.Code()));
    }
  }
}

void NameLog(const SetupDescription& d, const InstallChoices& c, TSetupLogBook& log) {
  log.LogFile = Join(c.Destination, kSetupLogName);
  log.KeyName = d.AmbreletTitle;
  log.AppName = d.AmbreletTitle;
}

void FinishSetup(const SetupDescription& d, const InstallChoices& c, const FinishChoices& f,
                 InstallEnvironment& env, TSetupLogBook& log) {
  const std::string dest = WithoutSlash(c.Destination);
  NameLog(d, c, log);
  // A desktop entry that cannot be made must not cost the log: without it
  // nothing of the installation could be removed again.
  std::optional<InstallError> desktop_error;
  if (f.Desktop && !env.DesktopFolder.empty()) {
    try {
      const Shortcut desktop = ProgramShortcut(d, c, Join(env.DesktopFolder, d.AmbreletTitle + ".desktop"));
      log.LogLink(desktop.LinkFile);
      SaveLogNow(log);
      MakeFolders(env.DesktopFolder);
      RefuseLink(env.DesktopFolder);
      WriteShortcut(desktop, true);
    } catch (const InstallError& e) {
      desktop_error = e;
    }
  }
  log.SaveLog();
  if (f.ReadMe) env.Shell.OpenDefault(Join(dest, ToSlashes(d.ReadMe)));
  if (f.LaunchProg) env.Shell.Launch(Join(dest, ToSlashes(d.TargetFile)), {}, dest);
  if (desktop_error) throw *desktop_error;
}

InstallError::InstallError(InstallFailure kind, std::string subject, std::string other, std::string reason)
    : Error(InstallFailureText(kind, "English", subject, other, reason)),
      kind_(kind),
      subject_(std::move(subject)),
      other_(std::move(other)),
      reason_(std::move(reason)) {}

std::string InstallError::Text(const std::string& language) const {
  return InstallFailureText(kind_, language, subject_, other_, reason_);
}

}  // namespace ambrelet
