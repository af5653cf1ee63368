/*
 * Builds, in a scratch folder, a home holding one installed program as Setup leaves it, beside
 * another application's files and menu entries, a user's document, a third uninstall section and a
 * victim folder outside the home. The InstalledAmbrelet constructor creates all these files and
 * fills entries newest first, but writes no log: a test calls WriteLog (or Prepend in the tests)
 * before Uninstall, which loads and runs a TUninstaller over Places() and the same registry store.
 * Snap records every path below a folder with its kind and bytes, so tests can compare whole trees
 * before and after.
 */
#pragma once
// A scratch home with one installed Ambrelet as Setup leaves it: the
// installed folder with its setup.log, a program group, a desktop entry
// and an uninstall entry beside another application's.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "installer/TUninstaller.h"
#include "platform/posix/IniSettingsStore.h"
#include "base/Windows1252.h"
#include "support/TempFolder.h"

namespace ambrelet::uninstall_test {

namespace fs = std::filesystem;

// Returns the file's full contents as a string by streaming its buffer into an ostringstream.
inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every entry below a folder, links not followed: path -> kind and bytes
// (a link's target, a file's content).
using Snapshot = std::map<std::string, std::string>;
inline Snapshot Snap(const std::string& folder) {
  Snapshot snap;
  std::error_code ec;
  // A missing folder gives an empty snapshot instead of an error. symlink_status lets a dangling
  // link still count as existing.
  if (!fs::exists(fs::symlink_status(folder, ec))) return snap;
  // The error_code overloads keep a failing entry from throwing. The iterator does not follow
  // directory links by default, so a link to a folder is recorded as a link and its target is not
  // walked.
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    const fs::path& p = it->path();
    // symlink_status is used so a link is described by its own target and not by what it points
    // at.
    const auto status = fs::symlink_status(p);
    if (fs::is_symlink(status)) {
      // Keys are full path strings in a std::map, so two snapshots compare equal whatever order
      // the directory walk ran in.
      snap[p.string()] = "link:" + fs::read_symlink(p).string();
    } else if (fs::is_directory(status)) {
      snap[p.string()] = "folder";
    } else {
      snap[p.string()] = "file:" + ReadBytes(p.string());
    }
  }
  return snap;
}

inline std::string DesktopEntry(const std::string& name, const std::string& exec) {
  return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n";
}

// One Exec argument quoted as the Desktop Entry Specification asks.
inline std::string Quoted(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += "\\\\";  // the string escape doubles it again
    // A field code marker is doubled, so "50%" becomes "50%%".
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

class InstalledAmbrelet {
 public:
  const std::string title;
  testsupport::TempFolder scratch;
  // Members initialize in declaration order, so title and scratch must stay above home, and each
  // later path above the ones built from it.
  std::string home = scratch.Path() + "home";
  std::string inst = home + "/.local/opt/" + title;
  std::string apps = home + "/.local/share/applications";
  std::string group = apps + "/" + title;
  std::string desktop = home + "/Desktop";
  std::string ini = home + "/.local/share/Ambrelets/uninstall.ini";
  // victim lies outside home. Tampered logs point at it, and it must survive untouched.
  std::string victim = scratch.Path() + "victim";
  // Declared after ini so the store opens the path already set. Tests read and write the same
  // store the uninstaller is given.
  IniSettingsStore registry{ini};
  // The log's lines below KEY=, newest first.
  std::vector<std::string> entries;

  explicit InstalledAmbrelet(std::string title_ = "Demo Tour") : title(std::move(title_)) {
    const std::vector<std::string> files = {title, "Config.WEX", "Uninstall", "readme.txt",
                                            "Graphics/skin.bmp", "Graphics/buttons/ok.bmp",
                                            "Sounds/start.wav", "Additional/page.html"};
    // These folders are logged first, so they are the oldest entries. Graphics/buttons is created
    // by the files but never listed.
    entries = {"DIRECTORY=" + inst, "DIRECTORY=" + inst + "/Graphics", "DIRECTORY=" + inst + "/Sounds",
               "DIRECTORY=" + inst + "/Additional"};
    for (const std::string& f : files) {
      Put(inst + "/" + f, "bytes of " + f);
      // Inserting at the front keeps newest first: the last file created ends up above the first.
      // The desktop LINK, added last, ends up at index 0.
      entries.insert(entries.begin(), "COPYFILE=" + inst + "/" + f);
    }
    entries.insert(entries.begin(), "DIRECTORY=" + group);
    const std::string quoted_program = Quoted(inst + "/" + title);
    Put(group + "/" + title + ".desktop", DesktopEntry(title, quoted_program));
    Put(group + "/Uninstall.desktop", DesktopEntry("Uninstall", Quoted(inst + "/Uninstall")));
    // Shows the menu entry for a document that is opened through xdg-open rather than run
    // directly.
    Put(group + "/readme.txt.desktop", DesktopEntry("readme.txt", "xdg-open " + Quoted(inst + "/readme.txt")));
    Put(desktop + "/" + title + ".desktop", DesktopEntry(title, quoted_program));
    for (const std::string& link :
         {"/" + title + ".desktop", std::string("/Uninstall.desktop"), std::string("/readme.txt.desktop")}) {
      entries.insert(entries.begin(), "LINK=" + group + link);
    }
    entries.insert(entries.begin(), "LINK=" + desktop + "/" + title + ".desktop");

    // Three sections: this title's, and two that must survive it. Zebra has only a DisplayName.
    registry.Write("Other App", "DisplayName", "Other App");
    registry.Write("Other App", "UninstallString", home + "/.local/opt/Other App/Uninstall");
    registry.Write(title, "DisplayName", title);
    registry.Write(title, "UninstallString", inst + "/Uninstall");
    registry.Write("Zebra", "DisplayName", "Zebra");
    Put(home + "/.local/opt/Other App/Uninstall", "the other uninstaller");
    Put(apps + "/Other App/Other App.desktop", DesktopEntry("Other App", "\"/opt/other/Other App\""));
    Put(desktop + "/Other App.desktop", DesktopEntry("Other App", "\"/opt/other/Other App\""));
    Put(home + "/Documents/letter.txt", "the user's letter");
    Put(victim + "/precious.txt", "precious bytes");
    Put(victim + "/skin.bmp", "the victim's picture");
    fs::create_directories(victim + "/empty");
  }

  // Creates missing parent folders, then writes the bytes and replaces any existing file.
  static void Put(const std::string& path, const std::string& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }

  // setup.log as Setup writes it: Windows-1252, CR LF, newest first.
  std::string LogBytes(const std::vector<std::string>& lines) const {
    std::string out;
    for (const std::string& line : lines) {
      std::string encoded;
      std::size_t bad = 0;
      // A line that Windows-1252 cannot hold throws, so titles used with WriteLog must fit that
      // code page.
      if (!TryEncodeWindows1252(line, encoded, bad)) throw std::runtime_error("not Windows-1252: " + line);
      out += encoded + "\r\n";
    }
    return out;
  }
  std::vector<std::string> Header() const { return {"SetupLOG", "NAME=" + title, "KEY=" + title}; }
  void WriteLog(const std::vector<std::string>& lines) const { Put(inst + "/setup.log", LogBytes(lines)); }
  // Writes the header followed by the current entries, so tests that change entries must call this
  // afterwards.
  void WriteLog() const {
    std::vector<std::string> lines = Header();
    lines.insert(lines.end(), entries.begin(), entries.end());
    WriteLog(lines);
  }

  UninstallPlaces Places() const { return {inst, apps, desktop}; }
  // Load must run before Run. It reads the log and the settings.
  UninstallReport Uninstall() {
    TUninstaller uninstaller(Places(), registry);
    uninstaller.Load();
    return uninstaller.Run();
  }
};

}  // namespace ambrelet::uninstall_test
