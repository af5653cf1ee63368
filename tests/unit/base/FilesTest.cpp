// The file helpers every layer shares: whole-or-nothing writes and the
// XDG folders.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "base/AtomicFile.h"
#include "base/Errors.h"
#include "base/FileUtil.h"
#include "base/XdgFolders.h"
#include "support/TempFolder.h"

namespace ambrelet {
namespace {

using testsupport::TempFolder;

// Returns the file's bytes unchanged; a file that cannot be opened gives an empty string.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Counts what the folder holds, which is how the tests prove that no temporary file was left
// behind.
int EntriesIn(const std::string& folder) {
  int n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++n;
  return n;
}

TEST(AtomicFile, ReplacesTheFileWholeWithTheGivenPermissions) {
  TempFolder dir;
  const std::string path = dir.Write("settings.ini", "old");
  WriteFileAtomically(path, "new contents", 0600);
  EXPECT_EQ(Slurp(path), "new contents");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // Only the permission bits are compared, since st_mode also carries the file type.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(EntriesIn(dir.Path()), 1);  // no temporary file left
}

TEST(AtomicFile, AnUncommittedOrFailedWriteLeavesTheOldFileAndNoTemporary) {
  TempFolder dir;
  const std::string path = dir.Write("project.wex", "old");
  {
    // Bytes written to an AtomicFile that is destroyed without Commit must never reach the path.
    AtomicFile file(path);
    file.Write("half of it");
    // Destroyed without Commit, as when a copy in between throws.
  }
  EXPECT_EQ(Slurp(path), "old");
  EXPECT_EQ(EntriesIn(dir.Path()), 1);

  // Renaming over a folder fails at the last step.
  const std::string folder = dir.Path() + "taken";
  // The folder gets a child so it is not empty and cannot be replaced by a rename.
  std::filesystem::create_directories(folder + "/inside");
  try {
    WriteFileAtomically(folder, "bytes");
    ADD_FAILURE() << "no error";
  } catch (const Error& e) {
    // The error has to name the target path for the user to see which file failed.
    EXPECT_NE(std::string(e.what()).find(folder), std::string::npos) << e.what();
  }
  // The folder's two entries are project.wex and the new folder; no temporary is left.
  EXPECT_EQ(EntriesIn(dir.Path()), 2);

  // No folder to put the temporary file in.
  EXPECT_THROW(WriteFileAtomically(dir.Path() + "missing/file", "bytes"), Error);
}

// gtest's ASSERT macros only work in functions that return void, so the write check lives in this
// helper; a short write ends the helper, not the test.
void WriteTo(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// Open gives a descriptor for a temporary file, Close fixes its mode, and Commit moves every
// closed file to its name in the order opened, reporting each through the callback.
TEST(AtomicFileBatch, NoFileReachesItsNameBeforeCommitThenAllInOrder) {
  TempFolder dir;
  const std::string a = dir.Write("a.txt", "old a");
  const std::string b = dir.Path() + "b.bin";
  std::vector<std::string> placed;
  {
    AtomicFileBatch batch;
    WriteTo(batch.Open(a), "new a");
    batch.Close(0644);
    WriteTo(batch.Open(b), "program");
    batch.Close(0755);
    // Written and closed, but not yet where a reader would look.
    EXPECT_EQ(Slurp(a), "old a");
    EXPECT_FALSE(std::filesystem::exists(b));
    // a.txt plus the two temporaries, which are not yet named a.txt or b.bin.
    EXPECT_EQ(EntriesIn(dir.Path()), 3);
    batch.Commit([&](const std::string& path) { placed.push_back(path); });
  }
  EXPECT_EQ(placed, (std::vector<std::string>{a, b}));
  EXPECT_EQ(Slurp(a), "new a");
  EXPECT_EQ(Slurp(b), "program");
  struct stat st {};
  ASSERT_EQ(::stat(b.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  // After Commit only a.txt and b.bin remain, the temporaries having become them.
  EXPECT_EQ(EntriesIn(dir.Path()), 2);
}

TEST(AtomicFileBatch, WhatIsNotCommittedLeavesNoTraceAndAFailedPlaceKeepsThoseBefore) {
  TempFolder dir;
  const std::string a = dir.Write("a.txt", "old a");
  {
    // The batch ends with one file closed and one still open; neither may keep a temporary or
    // touch its target.
    AtomicFileBatch batch;
    WriteTo(batch.Open(a), "closed, never committed");
    batch.Close(0644);
    WriteTo(batch.Open(dir.Path() + "c.txt"), "still open");
  }
  EXPECT_EQ(Slurp(a), "old a");
  EXPECT_EQ(EntriesIn(dir.Path()), 1);

  // A folder in the way of the second file: the first is placed and
  // reported, the error names the second, the third never appears.
  const std::string taken = dir.Path() + "taken";
  std::filesystem::create_directories(taken + "/inside");
  const std::string c = dir.Path() + "c.txt";
  std::vector<std::string> placed;
  AtomicFileBatch batch;
  // The second target is a non-empty folder, so Commit fails there after placing the first file
  // and before trying the third.
  for (const std::string& path : {a, taken, c}) {
    WriteTo(batch.Open(path), "new");
    batch.Close(0644);
  }
  try {
    batch.Commit([&](const std::string& path) { placed.push_back(path); });
    ADD_FAILURE() << "no error";
  } catch (const FileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find(taken), std::string::npos) << e.what();
  }
  EXPECT_EQ(placed, std::vector<std::string>{a});
  EXPECT_EQ(Slurp(a), "new");
  EXPECT_FALSE(std::filesystem::exists(c));
  EXPECT_EQ(EntriesIn(dir.Path()), 2);  // a.txt and the folder
}

TEST(FileUtil, ForceFoldersCreatesParentsWithTheModeAndAnswersWhetherAFolderIsThere) {
  TempFolder dir;
  const std::string deep = dir.Path() + "a/b/c";
  // ForceFolders creates every missing parent with the given mode and returns true when the folder
  // exists at the end.
  EXPECT_TRUE(ForceFolders(deep, 0700));
  EXPECT_TRUE(IsFolder(deep));
  struct stat st {};
  ASSERT_EQ(::stat((dir.Path() + "a").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(ForceFolders(deep));  // already there
  const std::string file = dir.Write("plain", "x");
  // A plain file in the path, or at the path itself, makes it return false.
  EXPECT_FALSE(ForceFolders(file + "/below"));
  EXPECT_FALSE(ForceFolders(file));
}

// Sets or clears environment variables for one test and restores them.
class ScopedEnv {
 public:
  // Keeps the variable's old value, if any, for the destructor to put back; an empty optional
  // unsets the variable.
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; every caller here passes a
  // string literal.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(XdgFolders, AbsoluteValuesWinRelativeOnesAreIgnored) {
  ScopedEnv home("HOME", "/home/user");
  struct Case {
    std::optional<std::string> value;
    std::string data_home;
  };
  // Empty and relative values fall back to the defaults under HOME, and a trailing slash is
  // dropped from an absolute one.
  const Case cases[] = {
      {std::nullopt, "/home/user/.local/share"},
      {"", "/home/user/.local/share"},
      {"relative/data", "/home/user/.local/share"},
      {"/data/", "/data"},
      {"/data", "/data"},
  };
  for (const auto& c : cases) {
    ScopedEnv data("XDG_DATA_HOME", c.value);
    ScopedEnv config("XDG_CONFIG_HOME", c.value);
    EXPECT_EQ(XdgDataHome(), c.data_home) << c.value.value_or("(unset)");
    // The config folder follows the same rule, so it only differs from its default where the data
    // case took the given value.
    const std::string config_home =
        c.data_home == "/data" ? "/data" : std::string("/home/user/.config");
    EXPECT_EQ(XdgConfigHome(), config_home) << c.value.value_or("(unset)");
  }
}

TEST(XdgFolders, DataDirsKeepOnlyAbsoluteEntries) {
  {
    ScopedEnv dirs("XDG_DATA_DIRS", std::nullopt);
    EXPECT_EQ(XdgDataDirs(), (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
  }
  {
    // The empty entry and the relative one are dropped, and trailing slashes are removed from the
    // rest.
    ScopedEnv dirs("XDG_DATA_DIRS", "/opt/share/:relative::/usr/share");
    EXPECT_EQ(XdgDataDirs(), (std::vector<std::string>{"/opt/share", "/usr/share"}));
  }
}

}  // namespace
}  // namespace ambrelet
