// The user's folders Setup installs into and Uninstall looks in, from the environment and
// user-dirs.dirs as the XDG rules give them.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "installer/InstallFolders.h"
#include "support/TempFolder.h"

namespace ambrelet {
namespace {

// Sets an environment variable for one scope, or unsets it when the value is null, and restores
// the old value or absence on destruction. Only the name pointer is kept, so the name must outlive
// the object; string literals do.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(InstallFolders, FollowTheXdgVariablesAndUserDirs) {
  testsupport::TempFolder tmp;
  const std::string home = tmp.File("home");
  // HOME is given with a trailing slash, yet the expected paths have a single slash, so the slash
  // is not doubled.
  ScopedEnv h("HOME", (home + "/").c_str());
  // A relative XDG_DATA_HOME is ignored, so the data folder falls back to $HOME/.local/share.
  ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
  ScopedEnv config("XDG_CONFIG_HOME", nullptr);
  EXPECT_EQ(ApplicationsFolder(false), home + "/.local/share/applications");
  EXPECT_EQ(UninstallIniPath(false), home + "/.local/share/Ambrelets/uninstall.ini");
  EXPECT_EQ(DesktopFolder(false), home + "/Desktop");

  struct Case {
    std::string dirs;
    std::string desktop;
  };
  // A quoted $HOME prefix is expanded, an absolute path loses its trailing slash, and a CRLF line
  // end is accepted. A relative path, an unquoted value and $HOMEWORK, which is not $HOME followed
  // by a slash, all fall back to $HOME/Desktop.
  const Case cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n", home + "/Schreibtisch"},
      {"# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"/srv/desk/\"\n", "/srv/desk"},
      {"XDG_DESKTOP_DIR=\"Desk\"\n", home + "/Desktop"},
      {"XDG_DESKTOP_DIR=$HOME/Unquoted\n", home + "/Desktop"},
      {"XDG_DESKTOP_DIR=\"$HOME/Windows\"\r\n", home + "/Windows"},
      {"XDG_DESKTOP_DIR=\"$HOMEWORK\"\n", home + "/Desktop"},
  };
  for (const Case& c : cases) {
    tmp.Write("config/user-dirs.dirs", c.dirs);
    // Scoped inside the loop, so both variables are restored after each case.
    ScopedEnv xdg_config("XDG_CONFIG_HOME", tmp.File("config").c_str());
    ScopedEnv xdg_data("XDG_DATA_HOME", tmp.File("data").c_str());
    EXPECT_EQ(DesktopFolder(false), c.desktop) << c.dirs;
    EXPECT_EQ(ApplicationsFolder(false), tmp.File("data") + "/applications");
  }
}

// A root install is the system's: whatever HOME and the XDG variables say
// (sudo -E keeps a user's), nothing is placed below them.
TEST(InstallFolders, SystemInstallUsesTheSystemsFoldersOnly) {
  testsupport::TempFolder tmp;
  ScopedEnv h("HOME", tmp.File("home").c_str());
  ScopedEnv data("XDG_DATA_HOME", tmp.File("data").c_str());
  ScopedEnv config("XDG_CONFIG_HOME", tmp.File("config").c_str());
  // Root installs use fixed system folders even though all three variables point into tmp.
  EXPECT_EQ(ApplicationsFolder(true), "/usr/local/share/applications");
  EXPECT_EQ(UninstallIniPath(true), "/usr/local/share/Ambrelets/uninstall.ini");
  EXPECT_EQ(MenuMergeFolder(true), "/etc/xdg/menus/applications-merged");
  EXPECT_EQ(DirectoryEntriesFolder(true), "/usr/local/share/desktop-directories");
  EXPECT_EQ(IconThemeFolder(true), "/usr/local/share/icons/hicolor");
  // A system install has no desktop folder.
  EXPECT_EQ(DesktopFolder(true), "");
  // With the same variables set, a user install does use them.
  EXPECT_EQ(MenuMergeFolder(false), tmp.File("config") + "/menus/applications-merged");
  EXPECT_EQ(IconThemeFolder(false), tmp.File("data") + "/icons/hicolor");
}

}  // namespace
}  // namespace ambrelet
