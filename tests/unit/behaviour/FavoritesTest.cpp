// Favourites as .url files: names a file system can hold, no overwriting,
// and the two commands of the main web view.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "BehaviourFixture.h"
#include "behaviour/CommandExecutor.h"
#include "base/Favorites.h"
#include "runtime/TBMainWeb.h"

namespace ambrelet {
namespace {

namespace fs = std::filesystem;

// Reads the file in binary mode, so the CRLF line ends compared below arrive unchanged.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(Favorites, NamesAreSafeAndUnique) {
  testing::TempFolder temp;
  // The a/b folders are not created here, so the checks below rely on AddFavorite creating the
  // missing folders itself.
  const std::string folder = temp.Path() + "a/b/Favorites";
  struct Case {
    const char* title;
    const char* file;
  };
  // Order matters: the second entry repeats the first title and so gets " (2)". Both "" and "..."
  // fall back to "Favorite", and the later one is numbered. Slashes, backslashes and the reserved
  // characters become underscores, while a non-ASCII title is kept.
  const Case cases[] = {
      {"News of the day", "News of the day.url"},
      {"News of the day", "News of the day (2).url"},
      {"../../etc/x", "_._.._etc_x.url"},
      {"a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.url"},
      {"", "Favorite.url"},
      {"...", "Favorite (2).url"},
      {"Menü", "Menü.url"},
  };
  // All calls write into one folder, so each expected name depends on the cases before it. The
  // title is streamed with a failure to name the case.
  for (const auto& c : cases) {
    const std::string path = AddFavorite(folder, c.title, "http://example.org/");
    EXPECT_EQ(path, folder + "/" + c.file) << c.title;
  }
  EXPECT_EQ(ReadAll(folder + "/News of the day.url"), "[InternetShortcut]\r\nURL=http://example.org/\r\n");
  // A line break in the address cannot add a key of its own.
  const std::string injected = AddFavorite(folder, "x", "http://a/\r\nIconFile=/etc/passwd");
  // The CR and LF are dropped rather than kept, so the injected text stays inside the URL value.
  EXPECT_EQ(ReadAll(injected), "[InternetShortcut]\r\nURL=http://a/IconFile=/etc/passwd\r\n");
  // Nothing to save without an address; no temporary files are left.
  EXPECT_EQ(AddFavorite(folder, "empty", ""), "");
  // Every entry must be a .url file, so a leftover file with another extension from any call above
  // fails here.
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().extension(), ".url") << entry.path();
  }
}

// Points XDG_DATA_HOME at a temporary folder so the favourites folder is created inside it, and
// restores the variable afterwards.
class FavoriteCommandsTest : public testing::HostTest {
 protected:
  void SetUp() override {
    // The old value is copied before setenv, because setenv may invalidate the pointer that getenv
    // returned.
    const char* old = std::getenv("XDG_DATA_HOME");
    had_old_ = old != nullptr;
    if (had_old_) old_ = old;
    ::setenv("XDG_DATA_HOME", data_.Path().c_str(), 1);
    Load("Object=Web\nend");
  }
  // Restores the previous value, or removes the variable if it was unset, so later tests see the
  // environment unchanged.
  void TearDown() override {
    if (had_old_) {
      ::setenv("XDG_DATA_HOME", old_.c_str(), 1);
    } else {
      ::unsetenv("XDG_DATA_HOME");
    }
  }
  testing::TempFolder data_;
  bool had_old_ = false;
  std::string old_;
};

TEST_F(FavoriteCommandsTest, AddUsesTheLastTitleAndOrganizeOpensTheFolder) {
  const std::string folder = data_.Path() + "Ambrelets/Favorites";
  EXPECT_EQ(FavoritesFolder(), folder);
  Web().Navigate("http://example.org/page");
  // The file is named after this title rather than after the address.
  Host().MainWeb().LastTitle = "Example page";
  Execute(Action("Main Web", "Add to Favorites"));
  EXPECT_EQ(ReadAll(folder + "/Example page.url"), "[InternetShortcut]\r\nURL=http://example.org/page\r\n");

  Execute(Action("Main Web", "Organize Favorites"));
  // Organize does not list the favourites; it hands the folder itself to the shell's open.
  EXPECT_EQ(platform_.shell.opened, std::vector<std::string>{folder});
  // Additional web views have neither command.
}

}  // namespace
}  // namespace ambrelet
