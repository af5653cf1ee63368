// The installer's start-up unpacking: unlike the runtime's, gfx.x and
// snd.x stay in the working folder; every other "<folder>.x" is rebuilt.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "installer/SetupPayload.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"
#include "base/Errors.h"
#include "support/TempFolder.h"

namespace ambrelet {
namespace {

namespace fs = std::filesystem;

// Reads the whole file as bytes through stream iterators. A file that cannot be opened yields an
// empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Builds a Data.Wex holding Setup.ini, the flat gfx.x and snd.x, and two tree archives, appends it
// to a runtime stub, then unpacks the resulting Setup file.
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
  // gfx.x and snd.x are flat archives, one member each, stored under their bare names.
  w.CreateArchive(src + "gfx.x", {{src + "back.bmp", "back.bmp", ""}});
  w.CreateArchive(src + "snd.x", {{src + "click.wav", "click.wav", ""}});
  CreateTreeArchive(w, src + "pages.x", {src + "pages/index.htm"});
  CreateTreeArchive(w, src + "Additional.x", {src + "Additional/Docs"});
  w.CreateArchive(src + "Data.Wex", {{src + "Setup.ini", "Setup.ini", ""},
                                     {src + "gfx.x", "gfx.x", ""},
                                     {src + "snd.x", "snd.x", ""},
                                     {src + "pages.x", "pages.x", ""},
                                     {src + "Additional.x", "Additional.x", ""}});
  // The Setup file produced here, not Data.Wex, is the input UnpackSetupPayload reads.
  AppendPayload(tmp.File("runtime"), src + "Data.Wex", tmp.File("Setup"));

  const std::string work = tmp.File("work") + "/";
  UnpackSetupPayload(tmp.File("Setup"), work);
  // gfx.x and snd.x stay in the working folder and are also expanded into Graphics/ and Sounds/.
  // The tree archives are expanded into their own folders, and Data.Wex itself is left there too.
  for (const char* f : {"Data.Wex", "Setup.ini", "gfx.x", "snd.x", "Graphics/back.bmp", "Sounds/click.wav",
                        "pages/index.htm", "Additional/Docs/a.txt"}) {
    EXPECT_TRUE(fs::is_regular_file(work + f)) << f;
  }
  // Tree archives are deleted once their folders are rebuilt, unlike gfx.x and snd.x.
  EXPECT_FALSE(fs::exists(work + "pages.x"));
  EXPECT_FALSE(fs::exists(work + "Additional.x"));

  // A payload without pictures is damaged.
  w.CreateArchive(src + "Data.Wex", {{src + "Setup.ini", "Setup.ini", ""}});
  AppendPayload(tmp.File("runtime"), src + "Data.Wex", tmp.File("Broken"));
  // Only Setup.ini is in this payload, so the missing gfx.x makes unpacking throw Error.
  EXPECT_THROW(UnpackSetupPayload(tmp.File("Broken"), tmp.File("work2") + "/"), Error);
  // Graphics/ exists even though unpacking failed, so the folder is created before the missing
  // archive is noticed.
  EXPECT_TRUE(fs::is_directory(tmp.File("work2") + "/Graphics"));
}

// An installer whose wizard shows SetupSkin.bmp (or panel, when given)
// and whose licence is Licence.txt, with a program and a folder to install.
std::string MakeInstaller(testsupport::TempFolder& tmp, const std::string& name, const std::string& panel) {
  const std::string src = tmp.File(name + "-src") + "/";
  // Setup.ini names Licence.txt as the licence and the panel argument as the wizard picture. The
  // file's other lines are there only to frame those two.
  tmp.Write(name + "-src/Setup.ini", "header\r\nObject=Setup\r\nLicence=Licence.txt\r\nend\r\n"
                                     "Object=Panel\r\nBitmap=" + panel + "\r\nend\r\n");
  tmp.Write(name + "-src/SetupSkin.bmp", "BM skin");
  tmp.Write(name + "-src/Licence.txt", "terms");
  tmp.Write(name + "-src/Demo", "the program", true);
  tmp.Write(name + "-src/back.bmp", "BM back");
  tmp.Write(name + "-src/pages/index.htm", "<p>");
  TZLBArchive w;
  w.CreateArchive(src + "gfx.x", {{src + "back.bmp", "back.bmp", ""}});
  CreateTreeArchive(w, src + "pages.x", {src + "pages/index.htm"});
  // Demo and gfx.x are stored ahead of the wizard's own files, so the wizard phase has to pick its
  // members out of the archive rather than take a prefix.
  w.CreateArchive(src + "Data.Wex", {{src + "Demo", "Demo", ""},
                                     {src + "gfx.x", "gfx.x", ""},
                                     {src + "pages.x", "pages.x", ""},
                                     {src + "SetupSkin.bmp", "SetupSkin.bmp", ""},
                                     {src + "Licence.txt", "Licence.txt", ""},
                                     {src + "Setup.ini", "Setup.ini", ""}});
  // The runtime stub is rewritten on every call. Each installer is a copy of it with its own
  // payload appended.
  tmp.Write("runtime", "#!/bin/true\n", true);
  AppendPayload(tmp.File("runtime"), src + "Data.Wex", tmp.File(name));
  return tmp.File(name);
}

TEST(SetupPayload, TheWizardsFilesComeFirstAndTheRestAfter) {
  testsupport::TempFolder tmp;
  const std::vector<std::string> wizard = {"Setup.ini", "SetupSkin.bmp", "Licence.txt"};
  const std::vector<std::string> rest = {"Demo", "Graphics/back.bmp", "pages/index.htm"};
  struct Case {
    const char* panel;
    bool everything_first;  // the picture is not a member of its own
  };
  // The picture is matched once by exact name and once in another letter case, and both count as a
  // member. A backslash path into Graphics is not a top-level member, so the wizard phase unpacks
  // everything.
  for (const Case c : {Case{"SetupSkin.bmp", false}, Case{"setupskin.BMP", false}, Case{"Graphics\\back.bmp", true}}) {
    SCOPED_TRACE(c.panel);
    // Each case gets its own working folder, so files left over from one case cannot satisfy the
    // next.
    const std::string work = tmp.File(std::string("work-") + (c.everything_first ? "all" : c.panel)) + "/";
    SetupPayloadUnpacker unpacker(MakeInstaller(tmp, "Setup", c.panel), work);
    // After the first phase the three wizard files must exist. The rest exist only when the
    // picture forced a full unpack.
    unpacker.UnpackWizardFiles();
    for (const auto& f : wizard) EXPECT_TRUE(fs::is_regular_file(work + f)) << f;
    for (const auto& f : rest) EXPECT_EQ(fs::exists(work + f), c.everything_first) << f;
    // UnpackRest must also succeed when everything is already there, and must finish the other
    // files in the normal cases.
    unpacker.UnpackRest();
    for (const auto& f : rest) EXPECT_TRUE(fs::is_regular_file(work + f)) << f;
    // Checks the program's bytes as well as its presence, so it was really extracted and not just
    // created empty.
    EXPECT_EQ(ReadAll(work + "Demo"), "the program");
  }
}

// Stop between the two phases makes UnpackRest throw Error and leaves no file or folder the second
// phase would have written.
TEST(SetupPayload, StoppedUnpackingWritesNothingMoreAndSaysSo) {
  testsupport::TempFolder tmp;
  const std::string work = tmp.File("work") + "/";
  SetupPayloadUnpacker unpacker(MakeInstaller(tmp, "Setup", "SetupSkin.bmp"), work);
  unpacker.UnpackWizardFiles();
  unpacker.Stop();
  EXPECT_THROW(unpacker.UnpackRest(), Error);
  for (const char* f : {"Demo", "Graphics/back.bmp", "pages"}) EXPECT_FALSE(fs::exists(work + f)) << f;
}

}  // namespace
}  // namespace ambrelet
