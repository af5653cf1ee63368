// What a changed file means to the live reload.

#include <gtest/gtest.h>

#include "project/ProjectChanges.h"
#include "support/TempFolder.h"

namespace ambrelet {
namespace {

TEST(ProjectChanges, EachFileIsThePagesTheProjectsOrNoChange) {
  testsupport::TempFolder folder;
  folder.Write("Tour", std::string("\x7f" "ELF", 4) + "a bundle");
  folder.Write("out/Setup-Tour", std::string("\x7f" "ELF", 4) + "an installer");
  struct Case {
    const char* file;  // below the folder
    ProjectChange change;
  };
  const Case cases[] = {
      {"Config.WEX", ProjectChange::Project},
      {"config.wex", ProjectChange::Project},
      {"Graphics/skin.bmp", ProjectChange::Project},
      {"Sounds/click.WAV", ProjectChange::Project},
      {"pages/index.htm", ProjectChange::Page},
      {"pages/css/style.css", ProjectChange::Page},
      {"pages/logo.png", ProjectChange::Page},
      {"readme.txt", ProjectChange::Page},
      // Editors' temporary files.
      {"pages/.index.htm.swp", ProjectChange::None},
      {"pages/index.htm.swo", ProjectChange::None},
      {"Config.WEX~", ProjectChange::None},
      {"pages/.#index.htm", ProjectChange::None},
      {"pages/#index.htm#", ProjectChange::None},
      {"pages/4913", ProjectChange::None},
      {"pages/.goutputstream-X1Y2Z3", ProjectChange::None},
      // Hidden folders, and what the packaging wrote.
      {".git/index", ProjectChange::None},
      {"pages/.cache/x.htm", ProjectChange::None},
      {"Tour", ProjectChange::None},
      {"out/Setup-Tour", ProjectChange::None},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClassifyProjectChange(folder.Path(), folder.File(c.file)), c.change) << c.file;
  }
  // Outside the folder, nothing; the folder may be given without its "/".
  EXPECT_EQ(ClassifyProjectChange(folder.Path(), "/elsewhere/Config.WEX"), ProjectChange::None);
  std::string bare = folder.Path();
  bare.pop_back();
  EXPECT_EQ(ClassifyProjectChange(bare, folder.File("Config.WEX")), ProjectChange::Project);
}

}  // namespace
}  // namespace ambrelet
