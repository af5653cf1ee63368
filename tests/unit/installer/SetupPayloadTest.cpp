// The installer's start-up unpacking: unlike the runtime's, gfx.x and
// snd.x stay in the working folder; every other "<folder>.x" is rebuilt.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "installer/SetupPayload.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"
#include "base/Errors.h"
#include "support/TempFolder.h"

namespace ambrelet {
namespace {

namespace fs = std::filesystem;

TEST(SetupPayload, KeepsPictureAndSoundArchivesAndRebuildsFolders) {
  testsupport::TempFolder tmp;
  const std::string src = tmp.File("src") + "/";
  tmp.Write("src/Setup.ini", "h\r\n");
  tmp.Write("src/back.bmp", "BM");
  tmp.Write("src/click.wav", "RIFF");
  tmp.Write("src/pages/index.htm", "<p>");
  tmp.Write("src/Additional/Docs/a.txt", "a");
  tmp.Write("runtime", "#!/bin/true\n", true);
  TZLBArchive w;
  w.CreateArchive(src + "gfx.x", {{src + "back.bmp", "back.bmp", ""}});
  w.CreateArchive(src + "snd.x", {{src + "click.wav", "click.wav", ""}});
  CreateTreeArchive(w, src + "pages.x", {src + "pages/index.htm"});
  CreateTreeArchive(w, src + "Additional.x", {src + "Additional/Docs"});
  w.CreateArchive(src + "Data.Wex", {{src + "Setup.ini", "Setup.ini", ""},
                                     {src + "gfx.x", "gfx.x", ""},
                                     {src + "snd.x", "snd.x", ""},
                                     {src + "pages.x", "pages.x", ""},
                                     {src + "Additional.x", "Additional.x", ""}});
  AppendPayload(tmp.File("runtime"), src + "Data.Wex", tmp.File("Setup"));

  const std::string work = tmp.File("work") + "/";
  UnpackSetupPayload(tmp.File("Setup"), work);
  for (const char* f : {"Data.Wex", "Setup.ini", "gfx.x", "snd.x", "Graphics/back.bmp", "Sounds/click.wav",
                        "pages/index.htm", "Additional/Docs/a.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(work + f)) << f;
  }
  EXPECT_FALSE(fs::exists(work + "pages.x"));
  EXPECT_FALSE(fs::exists(work + "Additional.x"));

  // A payload without pictures is damaged.
  w.CreateArchive(src + "Data.Wex", {{src + "Setup.ini", "Setup.ini", ""}});
  AppendPayload(tmp.File("runtime"), src + "Data.Wex", tmp.File("Broken"));
  EXPECT_THROW(UnpackSetupPayload(tmp.File("Broken"), tmp.File("work2") + "/"), Error);
  EXPECT_TRUE(fs::is_directory(tmp.File("work2") + "/Graphics"));
}

}  // namespace
}  // namespace ambrelet
