// Bundling a project folder: what goes into the payload, what is left out
// with a warning, and what refuses to bundle.

#include <sys/stat.h>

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

class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteAll(dir_ / "runtime", "\x7f" "ELF runtime");
    chmod((dir_ / "runtime").c_str(), 0755);
    WriteAll(dir_ / "p/config.wex", "[Project]\r\n");
    WriteAll(dir_ / "p/graphics/skin.bmp", "BM");
    options_.ProjectFolder = dir_ / "p";
    options_.Output = dir_ / "app";
    options_.Runtime = dir_ / "runtime";
    options_.OnWarning = [this](const std::string& w) { warnings_.push_back(w); };
  }
  std::string Payload() {
    SavePayload(dir_ / "app", dir_ / "Data.Wex");
    return dir_ / "Data.Wex";
  }
  ScratchDir dir_;
  BundleOptions options_;
  std::vector<std::string> warnings_;
};

TEST_F(BundleTest, PayloadMembersAndWhatIsLeftOut) {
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
  ASSERT_EQ(warnings_.size(), 2u);
  EXPECT_THAT(warnings_[0], HasSubstr("sub"));
  EXPECT_THAT(warnings_[1], HasSubstr("old.x"));
  struct stat st;
  stat((dir_ / "app").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
}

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
    SetUp();
    c.arrange();
    try {
      BundleProject(options_);
      ADD_FAILURE() << "bundled although: " << c.message;
    } catch (const Error& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    EXPECT_FALSE(Exists(dir_ / "app")) << c.message;
  }
}

}  // namespace
}  // namespace ambrelet
