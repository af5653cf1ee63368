// Bundling a project folder: what goes into the payload, what is left out
// with a warning, and what refuses to bundle.

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PackagingTestUtil.h"
#include "packaging/Bundle.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet {
namespace {

using test::Exists;
using test::ScratchDir;
using test::WriteAll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Collects the member names in directory order, index 0 to FileCount() - 1, so an ElementsAre
// check on the result also checks their order.
std::vector<std::string> MembersOf(const std::string& archive) {
  TZLBArchive a;
  a.OpenArchive(archive);
  std::vector<std::string> names;
  for (int i = 0; i < a.FileCount(); ++i) {
    TZLBFileEntry e;
    a.GetFileEntry(i, e);
    names.push_back(e.FileName);
  }
  return names;
}

// Each test starts from the smallest project the bundler accepts: an executable runtime, a project
// file in lower case and a graphics folder with one picture. Warnings are appended to warnings_
// rather than printed.
class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The literal is split because a hex escape takes every hex digit after it; "\x7fELF" would
    // read E and F into the escape.
    WriteAll(dir_ / "runtime", "\x7f" "ELF runtime");
    // Executable, so bundling can proceed; the refusal cases drop this bit, and the first test
    // expects the bundled program to carry 0755.
    chmod((dir_ / "runtime").c_str(), 0755);
    // Deliberately lower case; the payload member must come out as Config.WEX.
    WriteAll(dir_ / "p/config.wex", "[Project]\r\n");
    WriteAll(dir_ / "p/graphics/skin.bmp", "BM");
    options_.ProjectFolder = dir_ / "p";
    options_.Output = dir_ / "app";
    options_.Runtime = dir_ / "runtime";
    options_.OnWarning = [this](const std::string& w) { warnings_.push_back(w); };
  }
  // Only meaningful after BundleProject has written app: copies its payload out to Data.Wex in the
  // scratch folder and returns that path.
  std::string Payload() {
    SavePayload(dir_ / "app", dir_ / "Data.Wex");
    return dir_ / "Data.Wex";
  }
  ScratchDir dir_;
  BundleOptions options_;
  std::vector<std::string> warnings_;
};

// Expected mapping, from the members below: graphics becomes gfx.x, Sounds becomes snd.x, and
// Additional and pages become folder archives. license.txt goes in as is, and old.x is left out.
TEST_F(BundleTest, PayloadMembersAndWhatIsLeftOut) {
  // A folder two levels deep under graphics is not carried; the first warning names it.
  WriteAll(dir_ / "p/graphics/sub/ignored.bmp", "BM");
  WriteAll(dir_ / "p/Sounds/click.wav", "RIFF");
  WriteAll(dir_ / "p/Additional/Docs/readme.txt", "r");
  WriteAll(dir_ / "p/pages/index.htm", "<p>");
  WriteAll(dir_ / "p/license.txt", "l");
  WriteAll(dir_ / "p/old.x", "leftover");
  BundleProject(options_);

  // The project file gets its canonical name whatever its case on disk.
  EXPECT_THAT(MembersOf(Payload()),
              ElementsAre("Config.WEX", "gfx.x", "snd.x", "Additional.x", "license.txt", "pages.x"));
  // Exactly two warnings, in this order: the graphics subfolder, then old.x.
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_THAT(warnings_[0], HasSubstr("sub"));
  EXPECT_THAT(warnings_[1], HasSubstr("old.x"));
  struct stat st;
  stat((dir_ / "app").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

// Each case spoils one thing about the fixture's project or options. It expects an Error naming
// the cause and no output program.
TEST_F(BundleTest, RefusalsNameTheCauseAndWriteNothing) {
  struct Case {
    std::function<void()> arrange;
    std::string message;
  };
  const Case cases[] = {
      {[&] { unlink((dir_ / "p/config.wex").c_str()); }, "has no Config.WEX"},
      {[&] { std::filesystem::remove_all(dir_ / "p/graphics"); }, "has no Graphics folder"},
      {[&] { chmod((dir_ / "runtime").c_str(), 0644); }, "not executable"},
      {[&] { options_.Runtime = dir_ / "missing"; }, "no runtime program"},
      {[&] { options_.ProjectFolder = dir_ / "nothing"; }, "no such project folder"},
  };
  for (const auto& c : cases) {
    // Called again so the previous case's damage is undone: it rewrites the files, restores mode
    // 0755 and resets options_. warnings_ is not cleared.
    SetUp();
    c.arrange();
    try {
      BundleProject(options_);
      // ADD_FAILURE rather than FAIL, so the remaining cases still run.
      ADD_FAILURE() << "bundled although: " << c.message;
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    EXPECT_FALSE(Exists(dir_ / "app")) << c.message;
  }
}

TEST_F(BundleTest, FoldersNamedLikeThePicturesOrSoundsArchiveAreRefused) {
  // The check ignores case: GFX and Snd are refused as well as gfx and snd.
  for (const std::string name : {"gfx", "GFX", "snd", "Snd"}) {
    SCOPED_TRACE(name);
    SetUp();
    WriteAll(dir_ / ("p/" + name + "/x.bmp"), "BM");
    try {
      BundleProject(options_);
      ADD_FAILURE() << "bundled";
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr("p/" + name + ": a folder of this name would replace the"));
    }
    EXPECT_FALSE(Exists(dir_ / "app"));
    // SetUp does not remove extra folders, so this one must go before the next name is tried.
    std::filesystem::remove_all(dir_ / ("p/" + name));
  }
}

TEST_F(BundleTest, WhatTheBundleCarriesStartsAgain) {
  // A plain "*.x" file deep in a folder would be unpacked as a folder at
  // start-up and fail it; a script keeps its executable bit.
  WriteAll(dir_ / "p/pages/data.X", "not an archive");
  WriteAll(dir_ / "p/pages/sub/more.x", "not an archive");
  WriteAll(dir_ / "p/Additional/notes.x", "not an archive");
  WriteAll(dir_ / "p/pages/index.htm", "<p>");
  WriteAll(dir_ / "p/pages/run.sh", "#!/bin/sh\n");
  chmod((dir_ / "p/pages/run.sh").c_str(), 0755);
  BundleProject(options_);
  EXPECT_EQ(warnings_.size(), 3u);
  for (const auto& w : warnings_) EXPECT_THAT(w, HasSubstr("would be unpacked as a folder; left out"));

  // The payload is unpacked into a fresh folder, apart from the project, so what is found there
  // came from the bundle.
  mkdir((dir_ / "t").c_str(), 0700);
  SavePayload(dir_ / "app", dir_ / "t/Data.Wex");
  UnpackPayload(dir_ / "t/Data.Wex");
  EXPECT_TRUE(Exists(dir_ / "t/pages/index.htm"));
  EXPECT_FALSE(Exists(dir_ / "t/pages/data.X"));
  struct stat st;
  ASSERT_EQ(stat((dir_ / "t/pages/run.sh").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IXUSR, 0u);
  ASSERT_EQ(stat((dir_ / "t/pages/index.htm").c_str(), &st), 0);
  // Only files that had an execute bit get one; index.htm ends with none.
  EXPECT_EQ(st.st_mode & 0111, 0u);
}

// Three links lead outside the project: a file, a folder and a picture inside graphics. Each is
// left out with a warning. The relative link into shared stays inside and is followed.
TEST_F(BundleTest, LinksStayInsideTheProjectAndLoopsNameTheProjectPath) {
  ScratchDir outside;
  WriteAll(outside / "secret.txt", "private");
  WriteAll(dir_ / "p/pages/index.htm", "<p>");
  WriteAll(dir_ / "p/shared/logo.txt", "logo");
  ASSERT_EQ(symlink((outside / "secret.txt").c_str(), (dir_ / "p/pages/secret.txt").c_str()), 0);
  ASSERT_EQ(symlink(outside.path().c_str(), (dir_ / "p/elsewhere").c_str()), 0);
  ASSERT_EQ(symlink((outside / "secret.txt").c_str(), (dir_ / "p/graphics/stolen.bmp").c_str()), 0);
  ASSERT_EQ(symlink("../shared", (dir_ / "p/pages/shared").c_str()), 0);
  BundleProject(options_);
  EXPECT_EQ(warnings_.size(), 3u);
  for (const auto& w : warnings_) EXPECT_THAT(w, HasSubstr("a link that leads outside"));
  mkdir((dir_ / "t").c_str(), 0700);
  SavePayload(dir_ / "app", dir_ / "t/Data.Wex");
  UnpackPayload(dir_ / "t/Data.Wex");
  EXPECT_EQ(test::ReadAll(dir_ / "t/pages/shared/logo.txt"), "logo");  // a link inside is followed
  EXPECT_FALSE(Exists(dir_ / "t/pages/secret.txt"));
  EXPECT_FALSE(Exists(dir_ / "t/elsewhere"));
  EXPECT_FALSE(Exists(dir_ / "t/Graphics/stolen.bmp"));

  // A link back to a folder that holds it.
  std::filesystem::remove(dir_ / "app");
  // pages/loop points at p, which contains pages. The expected message is compared whole and
  // begins with the link's project path.
  ASSERT_EQ(symlink("..", (dir_ / "p/pages/loop").c_str()), 0);
  try {
    BundleProject(options_);
    ADD_FAILURE() << "bundled a loop";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), (dir_ / "p/pages/loop") + ": a link that leads back into a folder that holds it");
  }
  EXPECT_FALSE(Exists(dir_ / "app"));
}

// Two entries whose names differ only in case, with equal first and third fields, make the writer
// throw. The same name with a different third field is written.
TEST(ArchiveWriterNames, NamesThatDifferOnlyInCaseAreRefused) {
  TZLBArchive w;
  std::vector<std::uint8_t> out;
  EXPECT_THROW(w.CreateArchiveInMemory(out, {{"", "Readme.txt", "", "a"}, {"", "README.TXT", "", "b"}}), ArchiveError);
  w.CreateArchiveInMemory(out, {{"", "Readme.txt", "", "a"}, {"", "Readme.txt", "sub", "b"}});
  EXPECT_FALSE(out.empty());
}

}  // namespace
}  // namespace ambrelet
