#include "installer/Installation.h"

#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "installer/DesktopEntry.h"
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
  if (!ForceFolders(folder)) throw InstallError("Unable to create the folder " + folder + ": " + Reason());
}

// Copies into a new file beside target, placed over target only by the
// batch's commit, so an existing file (even a running program) is
// replaced whole or not at all.
void CopyFile(const std::string& source, const std::string& target, const std::string& entry, bool program,
              AtomicFileBatch& batch) {
  UniqueFd in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (!in || ::fstat(in.get(), &st) != 0) throw InstallError("Unable to copy " + entry + ": " + Reason());
  if (!S_ISREG(st.st_mode)) throw InstallError("Unable to copy " + entry + ": not a regular file");
  const auto fail = [&](int err) {
    return InstallError("Unable to copy " + entry + " to " + target + ": " + std::strerror(err));
  };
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
  if (group && !IsPlainName(c.Folder)) {
    throw InstallError("The program folder \"" + c.Folder + "\" cannot hold '/' or '\\' or be \"..\"");
  }
  if (Trim(c.Destination).empty()) throw InstallError("No destination folder was chosen");
  const std::string dest = WithoutSlash(c.Destination);
  if (env.AwaitPayload) env.AwaitPayload();

  log.LogDirectory(dest);
  for (const char* sub : {"Graphics", "Sounds", "Additional"}) MakeFolders(Join(dest, sub));
  for (const char* sub : {"Graphics", "Sounds", "Additional"}) log.LogDirectory(Join(dest, sub));

  // The copies reach their names together once all are written (see
  // AtomicFileBatch); a failure places and logs those copied before it.
  AtomicFileBatch batch;
  const auto commit = [&] { batch.Commit([&](const std::string& target) { log.LogCopiedFile(target); }); };
  const std::size_t n = d.Addfile.size();
  for (std::size_t i = 0; i < n; ++i) {
    const std::string& entry = d.Addfile[i];
    if (progress) progress(CopyingMessage(entry), CopyProgressValue(i, n));
    // The payload was written on a system that ignores letter case: the
    // installed file takes the spelling the payload really has.
    const std::string wanted = work_folder + ToSlashes(entry);
    const std::string source = FindFile(wanted).value_or(wanted);
    const std::string relative = source.substr(std::min(work_folder.size(), source.size()));
    const std::string target = Join(dest, relative);
    const std::string folder = FolderOf(target);
    // Archives keep no file modes: the programs get their run bits here.
    const bool program = SameText(relative, ToSlashes(d.TargetFile)) || SameText(relative, kUninstallProgram);
    try {
      if (!IsFolder(folder)) MakeFolders(folder);
      CopyFile(source, target, entry, program, batch);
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
    throw InstallError("Unable to install the files in " + dest + ": " + e.what());
  }

  if (!group) return;
  const std::string group_folder = Join(env.ProgramsFolder, c.Folder);
  if (!IsFolder(group_folder)) {
    // A fresh account may not have its applications folder yet.
    MakeFolders(env.ProgramsFolder);
    if (::mkdir(group_folder.c_str(), 0755) != 0) {
      throw InstallError("Unable to create the program folder " + group_folder + ": " + Reason());
    }
    log.LogDirectory(group_folder);
  }
  const Shortcut program = ProgramShortcut(d, c, Join(group_folder, d.AmbreletTitle + ".desktop"));
  CreateShortcut(program, false);
  log.LogLink(program.LinkFile);

  Shortcut uninstall;
  uninstall.LinkFile = Join(group_folder, std::string(kUninstallProgram) + ".desktop");
  uninstall.Name = std::string("Uninstall ") + d.AmbreletTitle;
  uninstall.Target = Join(dest, kUninstallProgram);
  uninstall.Description = "Uninstall " + d.AmbreletTitle;
  uninstall.WorkingFolder = dest;
  CreateShortcut(uninstall, false);
  log.LogLink(uninstall.LinkFile);

  if (d.HasReadMe()) {
    Shortcut readme;
    readme.LinkFile = Join(group_folder, FileNamePart(d.ReadMe) + ".desktop");
    readme.Name = FileNamePart(d.ReadMe);
    readme.Description = FileNamePart(d.ReadMe);
    // The desktop's opener shows the text in the default text editor.
    readme.Target = "xdg-open";
    readme.Arguments = {Join(dest, ToSlashes(d.ReadMe))};
    CreateShortcut(readme, false);
    log.LogLink(readme.LinkFile);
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
  // A desktop entry that cannot be made must not cost the log: without it
  // nothing of the installation could be removed again.
  std::string desktop_error;
  if (f.Desktop) {
    try {
      MakeFolders(env.DesktopFolder);
      const Shortcut desktop = ProgramShortcut(d, c, Join(env.DesktopFolder, d.AmbreletTitle + ".desktop"));
      CreateShortcut(desktop, true);
      log.LogLink(desktop.LinkFile);
    } catch (const Error& e) {
      desktop_error = e.what();
    }
  }
  NameLog(d, c, log);
  // Failing to register is not reported: the log still lets Uninstall run.
  if (env.UninstallRegistry.Write(log.KeyName, "DisplayName", log.AppName)) {
    env.UninstallRegistry.Write(log.KeyName, "UninstallString", Join(dest, kUninstallProgram));
    env.UninstallRegistry.Write(log.KeyName, "Language", d.Language);
  }
  log.SaveLog();
  if (f.ReadMe) env.Shell.OpenDefault(Join(dest, ToSlashes(d.ReadMe)));
  if (f.LaunchProg) env.Shell.Launch(Join(dest, ToSlashes(d.TargetFile)), {}, dest);
  if (!desktop_error.empty()) throw InstallError(desktop_error);
}

}  // namespace ambrelet
