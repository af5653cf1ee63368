// The payload footer, the temporary folder, unpacking a runtime payload,
// folder-tree deletion and the start-up / exit sequence.

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PackagingTestUtil.h"
#include "packaging/Payload.h"
#include "packaging/Startup.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet {
namespace {

using test::Exists;
using test::Fixture;
using test::MessageOf;
using test::ReadAll;
using test::ScratchDir;
using test::WriteAll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Split literal for the same hex-escape reason as in the bundle tests. Its size is used below to
// find where the payload starts inside a bundle.
const std::string kProgram = "\x7f" "ELF pretend program bytes\n";

// Points $TMPDIR at a scratch folder for the test's lifetime and undoes
// the process-wide state the start-up sequence leaves.
class PayloadTest : public ::testing::Test {
 protected:
  // Points CreateTempFolder at the scratch folder, so the expected names are tmp_/QXTemp1,
  // tmp_/QXTemp2 and so on.
  void SetUp() override { setenv("TMPDIR", tmp_.path().c_str(), 1); }
  void TearDown() override {
    // TempFolder() and BaseFolder() are process-wide and are reset to "" by ExitCleanup. Without
    // this a test's temporary folder and state would carry into the next test.
    ExitCleanup();
    unsetenv("TMPDIR");
  }
  // A program file with the given archive appended as its payload.
  std::string Bundle(const std::string& archive, const std::string& name = "app") {
    WriteAll(work_ / "runtime", kProgram);
    // An unusual mode (0751), so the footer test can tell that the bundle copies the runtime's
    // mode exactly rather than setting its own.
    chmod((work_ / "runtime").c_str(), 0751);
    AppendPayload(work_ / "runtime", archive, work_ / name);
    return work_ / name;
  }
  // Kept apart from work_, so a Tree listing of tmp_ shows nothing but the temporary folders the
  // start-up made.
  ScratchDir tmp_;
  ScratchDir work_;
};

TEST_F(PayloadTest, FooterRoundTripKeepsProgramAndMode) {
  const std::string exe = Bundle(Fixture("payload.zlb"));
  const std::string bytes = ReadAll(exe);
  const std::string archive = ReadAll(Fixture("payload.zlb"));
  // A bundle is laid out as program bytes, then archive bytes, then one footer of
  // kPayloadFooterSize bytes.
  EXPECT_EQ(bytes.size(), kProgram.size() + archive.size() + kPayloadFooterSize);
  EXPECT_EQ(bytes.substr(0, kProgram.size()), kProgram);
  EXPECT_EQ(bytes.substr(bytes.size() - 16, 9), "WEXTRESOR");
  struct stat st;
  stat(exe.c_str(), &st);
  // The mask includes the set-id and sticky bits, so any change to them is caught too.
  EXPECT_EQ(st.st_mode & 07777, 0751u);

  EXPECT_TRUE(HasPayload(exe));
  SavePayload(exe, work_ / "Data.Wex");
  EXPECT_EQ(ReadAll(work_ / "Data.Wex"), archive);

  // Bundling a bundled program again replaces the payload, not stacks it.
  AppendPayload(exe, Fixture("nested.zlb"), work_ / "again");
  // One footer and only the new archive: the old payload was stripped before appending, not kept
  // beneath the new one.
  EXPECT_EQ(ReadAll(work_ / "again").size(),
            kProgram.size() + ReadAll(Fixture("nested.zlb")).size() + kPayloadFooterSize);
}

TEST_F(PayloadTest, DamagedOrMissingFootersMeanNoPayload) {
  const std::string good = ReadAll(Bundle(Fixture("payload.zlb")));
  // f is the offset of the first footer byte.
  const std::size_t f = good.size() - kPayloadFooterSize;
  struct Case {
    std::string name;
    std::string bytes;
  };
  auto flip = [&](std::size_t at) {
    std::string s = good;
    s[at] = static_cast<char>(s[at] ^ 1);
    return s;
  };
  // Flipping one bit in any of the labelled footer fields, at f+0, 8, 16, 20 and 24, is enough to
  // reject the file.
  const Case cases[] = {
      {"plain program", kProgram},
      {"empty", ""},
      {"offset", flip(f + 0)},
      {"length", flip(f + 8)},
      {"version", flip(f + 16)},
      {"crc", flip(f + 20)},
      {"magic", flip(f + 24)},
      {"bytes before the footer", good.substr(1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll(work_ / "x", c.bytes);
    EXPECT_FALSE(HasPayload(work_ / "x"));
    // SavePayload throws on these files instead of writing a wrong Data.Wex.
    EXPECT_THAT(MessageOf([&] { SavePayload(work_ / "x", work_ / "Data.Wex"); }), HasSubstr("no payload"));
  }
  // A file that does not exist yields false, not an exception.
  EXPECT_FALSE(HasPayload(work_ / "missing"));
}

// QXTemp1 to QXTemp4 are taken by a folder, a file, a link to / and a dangling link. None of them
// is reused, so the next free number, 5, is chosen.
TEST_F(PayloadTest, TempFolderSkipsEveryExistingNameAndIsPrivate) {
  mkdir((tmp_ / "QXTemp1").c_str(), 0755);
  WriteAll(tmp_ / "QXTemp2", "a file");
  symlink("/", (tmp_ / "QXTemp3").c_str());
  symlink((tmp_ / "nowhere").c_str(), (tmp_ / "QXTemp4").c_str());
  CreateTempFolder();
  EXPECT_EQ(TempFolder(), tmp_ / "QXTemp5");
  struct stat st;
  ASSERT_EQ(lstat(TempFolder().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // The dangling link QXTemp4 was not followed, so nothing was created at its target.
  EXPECT_FALSE(Exists(tmp_ / "nowhere"));
}

// A child process that makes its temporary folder, says so on a pipe and
// waits to be killed: a program ended without clean-up.
pid_t StartFolderOwner() {
  // The pipe lets the parent wait until the child's folder really exists before checking for it.
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    CreateTempFolder();
    const char c = 'r';
    // _exit in the forked child skips atexit handlers and does not flush the stdio buffers it
    // copied from the parent.
    if (write(ready[1], &c, 1) != 1) _exit(1);
    // The child stays alive, so its folder belongs to a running program.
    for (;;) pause();
  }
  close(ready[1]);
  char c = 0;
  const bool made = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  // -1 when the child ended before reporting, which the callers' ASSERT_GT catches.
  return made ? pid : -1;
}

void Kill(pid_t pid) {
  // SIGKILL runs no clean-up handler, so the folder stays as a crash would leave it. waitpid reaps
  // the child so it is truly gone before the next start.
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

TEST_F(PayloadTest, FoldersOfDeadProgramsGoAtTheNextStartAndNothingElse) {
  // A program still running, one killed with its folder in place, and
  // folders that are not a dead program's of ours.
  const pid_t alive = StartFolderOwner();
  ASSERT_GT(alive, 0);
  // The live child took QXTemp1 and wrote the owner file there; the dead one will take QXTemp2.
  ASSERT_TRUE(Exists(tmp_ / "QXTemp1/.QXTemp-owner"));
  const pid_t dead = StartFolderOwner();
  ASSERT_GT(dead, 0);
  WriteAll(tmp_ / "QXTemp2/pages/index.htm", "the killed program's project");
  Kill(dead);
  // A QXTemp folder without an owner file must be left alone.
  WriteAll(tmp_ / "QXTemp3/Config.WEX", "an older version's folder, no owner file");
  // A suffix that is not a number is not one of our names.
  WriteAll(tmp_ / "QXTempA/.QXTemp-owner", "not our naming");
  ScratchDir elsewhere;
  WriteAll(elsewhere / ".QXTemp-owner", "");
  WriteAll(elsewhere / "precious", "kept");
  // A link with a QXTemp name leading to a folder that holds an owner file must not be followed or
  // removed through.
  ASSERT_EQ(symlink(elsewhere.path().c_str(), (tmp_ / "QXTemp4").c_str()), 0);
  const bool root = geteuid() == 0;
  if (root) {
    // Another user's folder with an owner file nobody locks.
    WriteAll(tmp_ / "QXTemp5/.QXTemp-owner", "");
    // uid and gid 65534 are used as another user. Only root can chown, hence the guard.
    ASSERT_EQ(chown((tmp_ / "QXTemp5").c_str(), 65534, 65534), 0);
    ASSERT_EQ(chown((tmp_ / "QXTemp5/.QXTemp-owner").c_str(), 65534, 65534), 0);
  }

  CreateTempFolder();
  // The dead program's number is free again and taken.
  EXPECT_EQ(TempFolder(), tmp_ / "QXTemp2");
  EXPECT_FALSE(Exists(tmp_ / "QXTemp2/pages"));
  EXPECT_TRUE(Exists(tmp_ / "QXTemp1/.QXTemp-owner")) << "a live program's folder was removed";
  EXPECT_TRUE(Exists(tmp_ / "QXTemp3/Config.WEX"));
  EXPECT_TRUE(Exists(tmp_ / "QXTempA/.QXTemp-owner"));
  EXPECT_EQ(ReadAll(elsewhere / "precious"), "kept");
  if (root) {
    EXPECT_TRUE(Exists(tmp_ / "QXTemp5/.QXTemp-owner"));
  }
  // The owner file says who made it.
  EXPECT_THAT(ReadAll(tmp_ / "QXTemp2/.QXTemp-owner"), StartsWith("pid " + std::to_string(getpid()) + "\n"));

  // Once the running one is killed too, its folder goes at the next start.
  Kill(alive);
  // Removes this process's QXTemp2 and resets the state, so the next start looks for a free name
  // again.
  ExitCleanup();
  CreateTempFolder();
  // With alive killed, QXTemp1 counts as a dead program's folder and is cleared and taken.
  EXPECT_EQ(TempFolder(), tmp_ / "QXTemp1");
  EXPECT_FALSE(Exists(tmp_ / "QXTemp2"));
  // The owner file was written afresh, so the killed child's pid is no longer in it.
  EXPECT_EQ(ReadAll(tmp_ / "QXTemp1/.QXTemp-owner").find("pid " + std::to_string(alive)), std::string::npos);
}

TEST_F(PayloadTest, NamesTakenInAdvanceCannotStopAStart) {
  // Another user may fill a shared folder with QXTemp names; past the
  // first hundred the name has a random number nobody can foresee.
  for (int n = 1; n <= 100; ++n) WriteAll(tmp_ / ("QXTemp" + std::to_string(n)), "taken");
  CreateTempFolder();
  // Strips the temporary folder's path and the following slash, leaving only the new folder's own
  // name.
  const std::string name = TempFolder().substr(tmp_.path().size() + 1);
  EXPECT_THAT(name, StartsWith("QXTemp"));
  EXPECT_GE(name.size(), std::string("QXTemp").size() + 10) << name;
  // Index 6 is just past "QXTemp". Everything after it must be digits, at least ten of them by the
  // check above.
  EXPECT_EQ(name.find_first_not_of("0123456789", 6), std::string::npos) << name;
  struct stat st;
  ASSERT_EQ(lstat(TempFolder().c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(PayloadTest, ARelativeTmpdirGivesAnAbsoluteFolder) {
  // Pages and files of the project are addressed from anywhere later.
  const std::string exe = Bundle(Fixture("payload.zlb"));
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // Relative TMPDIR values resolve against this working directory, so "rel" means tmp_/rel.
  ASSERT_EQ(chdir(tmp_.path().c_str()), 0);
  mkdir("rel", 0700);
  for (const char* tmpdir : {"rel", "./rel/", "."}) {
    SCOPED_TRACE(tmpdir);
    setenv("TMPDIR", tmpdir, 1);
    const std::string base = DetermineBaseFolder(exe);
    // "rel" and "./rel/" give the same folder, without a "./" or a doubled slash. "." gives tmp_
    // itself.
    const std::string want = std::string(tmpdir) == "." ? tmp_ / "QXTemp1/" : tmp_ / "rel/QXTemp1/";
    EXPECT_EQ(base, want);
    // TempFolder() has no trailing slash; the base folder has one.
    EXPECT_EQ(TempFolder() + "/", want);
    // Each pass removes its folder, so the next pass gets QXTemp1 again.
    ExitCleanup();
  }
  // Restored before the scratch folders are removed and before later tests resolve relative paths.
  ASSERT_EQ(chdir(old), 0);
  EXPECT_FALSE(Exists(tmp_ / "rel/QXTemp1"));
}

TEST_F(PayloadTest, StartUpReadsThePayloadFromTheFileItOpenedNotFromItsName) {
  // A bundle replaced by another program while it starts: what lies at
  // the name now is not what is running. The program reads through its
  // own open file (the running program's /proc/self/exe), given apart.
  const std::string exe = Bundle(Fixture("payload.zlb"));
  const std::string running = work_ / "running-copy";
  // The bundle is renamed away and passed apart as the running file. Its old name is then reused
  // for a program without a payload.
  ASSERT_EQ(rename(exe.c_str(), running.c_str()), 0);
  // Its old name now holds a plain program with a project beside it.
  WriteAll(exe, kProgram);
  WriteAll(work_ / "Config.WEX", "[Project]\r\nTitle=Whatever lies beside\r\n");
  // Had the name been read, the base would be work_/ with the Config.WEX beside it, as when a
  // program has no payload. The expected base is the temporary folder.
  const std::string base = DetermineBaseFolder(exe, running);
  EXPECT_EQ(base, tmp_ / "QXTemp1/");
  // This is the Config.WEX from the fixture payload, not the one written beside the program.
  EXPECT_EQ(ReadAll(base + "Config.WEX"), "[Project]\r\nTitle=Fixture\r\n");
}

TEST_F(PayloadTest, UnpackPayloadPlacesEveryMember) {
  mkdir((work_ / "t").c_str(), 0700);
  WriteAll(work_ / "t/Data.Wex", ReadAll(Fixture("payload.zlb")));
  UnpackPayload(work_ / "t/Data.Wex");
  // Folder archives are unpacked into their folders and leave no .x member behind. Data.Wex itself
  // stays.
  EXPECT_THAT(test::Tree(work_ / "t"),
              ElementsAre("Additional/", "Additional/Docs/", "Additional/Docs/Manual/",
                          "Additional/Docs/Manual/readme.txt", "Additional/Docs/index.htm", "Additional/top.txt",
                          "Config.WEX", "Data.Wex", "Graphics/", "Graphics/back.bmp", "Graphics/button.bmp",
                          "Sounds/", "Sounds/click.wav", "license.txt"));
  EXPECT_EQ(ReadAll(work_ / "t/Additional/Docs/Manual/readme.txt"), "Read me first.\r\n");
}

TEST_F(PayloadTest, PayloadWithoutGraphicsArchiveFails) {
  mkdir((work_ / "t").c_str(), 0700);
  WriteAll(work_ / "t/Data.Wex", ReadAll(Fixture("payload_nogfx.zlb")));
  // Leaving gfx.x out of a payload is an error, not an empty Graphics folder.
  EXPECT_EQ(MessageOf([&] { UnpackPayload(work_ / "t/Data.Wex"); }), "Archive file not found");
}

TEST_F(PayloadTest, NestedArchiveAlreadyInTheTargetIsUnpackedToo) {
  mkdir((work_ / "t").c_str(), 0700);
  // An archive with an upper-case .X that is already inside the target folder is also unpacked
  // into its own folder and removed.
  WriteAll(work_ / "t/Additional.x", ReadAll(Fixture("stored_plain.zlb")));
  WriteAll(work_ / "t/Additional/Old.X", ReadAll(Fixture("stored_plain.zlb")));
  UnpackNested(work_ / "t/Additional.x");
  EXPECT_THAT(test::Tree(work_ / "t"),
              ElementsAre("Additional/", "Additional/Old/", "Additional/Old/empty.txt", "Additional/Old/hello.txt",
                          "Additional/empty.txt", "Additional/hello.txt"));
}

TEST_F(PayloadTest, StartUpWithPayloadAndCleanUp) {
  const std::string exe = Bundle(Fixture("payload.zlb"));
  const std::string base = DetermineBaseFolder(exe);
  EXPECT_EQ(base, tmp_ / "QXTemp1/");
  EXPECT_EQ(BaseFolder(), base);
  EXPECT_EQ(TempFolder(), tmp_ / "QXTemp1");
  EXPECT_TRUE(Exists(base + "Config.WEX"));
  EXPECT_TRUE(Exists(base + "Data.Wex"));
  EXPECT_TRUE(Exists(base + "Additional/Docs/Manual/readme.txt"));
  bool released = false;
  // The callback runs during ExitCleanup, while the project files still exist; it checks that
  // itself.
  SetSharedObjectsRelease([&] {
    released = true;
    EXPECT_TRUE(Exists(base + "Config.WEX"));  // released before the folder goes
  });
  ExitCleanup();
  EXPECT_TRUE(released);
  EXPECT_FALSE(Exists(tmp_ / "QXTemp1"));
  EXPECT_EQ(TempFolder(), "");
  EXPECT_EQ(BaseFolder(), "");
}

TEST_F(PayloadTest, SecondInstanceUsesTheNextFolderAndRemovesOnlyItsOwn) {
  const std::string exe = Bundle(Fixture("payload.zlb"));
  // QXTemp1 has no owner file. It is neither taken over nor removed, so this start uses QXTemp2.
  mkdir((tmp_ / "QXTemp1").c_str(), 0700);
  WriteAll(tmp_ / "QXTemp1/Config.WEX", "first instance");
  EXPECT_EQ(DetermineBaseFolder(exe), tmp_ / "QXTemp2/");
  ExitCleanup();
  EXPECT_FALSE(Exists(tmp_ / "QXTemp2"));
  // The first folder's contents are untouched by the second instance's clean-up.
  EXPECT_EQ(ReadAll(tmp_ / "QXTemp1/Config.WEX"), "first instance");
}

TEST_F(PayloadTest, GraphicsOnlyPayloadHasNoSoundsFolder) {
  ScratchDir src;
  WriteAll(src / "Config.WEX", "[Project]\r\n");
  WriteAll(src / "back.bmp", "BM");
  TZLBArchive w;
  // Builds the payload with the writer from real files. Only gfx.x goes in, so no snd.x is
  // present.
  w.CreateArchive(src / "gfx.x", {{src / "back.bmp", "back.bmp", ""}});
  w.CreateArchive(src / "Data.Wex", {{src / "Config.WEX", "Config.WEX", ""}, {src / "gfx.x", "gfx.x", ""}});
  const std::string base = DetermineBaseFolder(Bundle(src / "Data.Wex"));
  // The owner file is the start-up's own (see CreateTempFolder).
  EXPECT_THAT(test::Tree(base), ElementsAre(".QXTemp-owner", "Config.WEX", "Data.Wex", "Graphics/", "Graphics/back.bmp"));
}

TEST_F(PayloadTest, OtherFolderArchivesAreRebuiltInPlace) {
  ScratchDir src;
  WriteAll(src / "Config.WEX", "[Project]\r\n");
  WriteAll(src / "back.bmp", "BM");
  WriteAll(src / "pages/index.htm", "<p>index</p>");
  WriteAll(src / "pages/css/style.css", "p {}");
  TZLBArchive w;
  w.CreateArchive(src / "gfx.x", {{src / "back.bmp", "back.bmp", ""}});
  // pages.x is built from a folder and a file inside pages, and is rebuilt as pages/ with its css
  // subfolder.
  CreateTreeArchive(w, src / "pages.x", {src / "pages/css", src / "pages/index.htm"});
  w.CreateArchive(src / "Data.Wex", {{src / "Config.WEX", "Config.WEX", ""},
                                     {src / "gfx.x", "gfx.x", ""},
                                     {src / "pages.x", "pages.x", ""}});
  const std::string base = DetermineBaseFolder(Bundle(src / "Data.Wex"));
  EXPECT_THAT(test::Tree(base), ElementsAre(".QXTemp-owner", "Config.WEX", "Data.Wex", "Graphics/", "Graphics/back.bmp",
                                            "pages/", "pages/css/", "pages/css/style.css", "pages/index.htm"));
}

TEST_F(PayloadTest, WithoutPayloadTheProgramFolderIsTheBase) {
  WriteAll(work_ / "bin/Builder", kProgram);
  // Without a payload the base is the program's folder with a trailing slash, and no temporary
  // folder is made.
  EXPECT_EQ(DetermineBaseFolder(work_ / "bin/Builder"), work_ / "bin/");
  EXPECT_EQ(TempFolder(), "");
  EXPECT_THAT(test::Tree(tmp_.path()), ElementsAre());
}

TEST_F(PayloadTest, FailedStartUpLeavesNoTemporaryFolder) {
  struct Case {
    std::string archive;
    std::string message;
  };
  const Case cases[] = {
      {Fixture("payload_nogfx.zlb"), "Archive file not found"},
      {Fixture("member_damaged.zlb"), "File (1) is corrupt"},
  };
  for (const auto& c : cases) {
    // Each start fails after the temporary folder would have been made. It must be removed again
    // and the state reset.
    EXPECT_EQ(MessageOf([&] { DetermineBaseFolder(Bundle(c.archive)); }), c.message);
    EXPECT_EQ(TempFolder(), "");
    EXPECT_THAT(test::Tree(tmp_.path()), ElementsAre());
  }
  // A payload whose bytes were changed after bundling.
  std::string exe = ReadAll(Bundle(Fixture("payload.zlb")));
  // This offset falls inside the archive bytes, past the program. The payload's own CRC rejects it
  // before anything is unpacked.
  exe[kProgram.size() + 10] ^= 0x10;
  WriteAll(work_ / "damaged", exe);
  EXPECT_EQ(MessageOf([&] { DetermineBaseFolder(work_ / "damaged"); }),
            "The archive file appears to be corrupted");
  EXPECT_THAT(test::Tree(tmp_.path()), ElementsAre());
}

TEST_F(PayloadTest, DeleteFolderTreeRemovesLinksWithoutFollowingThem) {
  ScratchDir outside;
  WriteAll(outside / "keep.txt", "keep");
  WriteAll(work_ / "tree/a.txt", "a");
  WriteAll(work_ / "tree/Sub/Deeper/b.txt", "b");
  chmod((work_ / "tree/Sub/Deeper/b.txt").c_str(), 0400);
  // Removing b.txt needs write permission on Deeper, which is 0500. The tree is still expected to
  // go entirely.
  chmod((work_ / "tree/Sub/Deeper").c_str(), 0500);
  symlink(outside.path().c_str(), (work_ / "tree/Sub/link").c_str());
  symlink((outside / "keep.txt").c_str(), (work_ / "tree/filelink").c_str());
  DeleteFolderTree(work_ / "tree");
  EXPECT_FALSE(Exists(work_ / "tree"));
  EXPECT_EQ(ReadAll(outside / "keep.txt"), "keep");
  // Calling it on a path that no longer exists does not throw.
  DeleteFolderTree(work_ / "tree");  // nothing there: nothing to do
}

// Makes a file undeletable even for root; false where the file system or
// the container does not allow it.
bool MakeImmutable(const std::string& path, bool on) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return false;
  int flags = 0;
  // Read-modify-write, so only the immutable flag changes.
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (ok) {
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    ok = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return ok;
}

TEST_F(PayloadTest, UndeletableEntryNamesTheFolderAndTheEntry) {
  WriteAll(work_ / "tree/a.txt", "a");
  WriteAll(work_ / "tree/Sub/Deeper/held.txt", "held");
  if (!MakeImmutable(work_ / "tree/Sub/Deeper/held.txt", true)) GTEST_SKIP() << "cannot make a file undeletable here";
  std::string msg = MessageOf([&] { DeleteFolderTree(work_ / "tree"); });
  // Cleared before any expectation, so the scratch folders can still be removed if one fails.
  MakeImmutable(work_ / "tree/Sub/Deeper/held.txt", false);
  // The message gives the folder path, then "file: " with no separator, then the top-level entry
  // that could not go, which is Sub rather than the held file.
  EXPECT_EQ(msg, "Aborted deleting Directory: " + work_ / "tree" + "file: Sub");
  // The held file and the folders holding it stay.
  EXPECT_TRUE(Exists(work_ / "tree/Sub/Deeper/held.txt"));

  // At exit the error is reported, not thrown.
  const std::string exe = Bundle(Fixture("payload.zlb"));
  const std::string base = DetermineBaseFolder(exe);
  ASSERT_TRUE(MakeImmutable(base + "Config.WEX", true));
  // ExitCleanup reports the failure on stderr instead of throwing; the captured text is checked
  // below.
  testing::internal::CaptureStderr();
  ExitCleanup();
  std::string err = testing::internal::GetCapturedStderr();
  MakeImmutable(base + "Config.WEX", false);
  EXPECT_THAT(err, StartsWith("Aborted deleting Directory: " + tmp_ / "QXTemp1file: "));
  // Called again after the immutable flag is cleared, because ExitCleanup left QXTemp1 in place.
  DeleteFolderTree(tmp_ / "QXTemp1");
}

TEST_F(PayloadTest, TerminatingSignalsRemoveTheFolderAndStillEndTheProcess) {
  const std::string exe = Bundle(Fixture("payload.zlb"));
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(sig);
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    if (child == 0) {
      close(ready[0]);
      // The handlers are installed in the child, so the parent's process and temporary folder are
      // not affected.
      InstallCleanupHandlers();
      std::string base = DetermineBaseFolder(exe);
      (void)!write(ready[1], base.data(), base.size());
      close(ready[1]);
      for (;;) pause();
    }
    close(ready[1]);
    char buf[512];
    // A single read; the base path is short enough to arrive in one piece within 512 bytes.
    ssize_t n = read(ready[0], buf, sizeof buf);
    close(ready[0]);
    ASSERT_GT(n, 0);
    std::string base(buf, static_cast<std::size_t>(n));
    EXPECT_TRUE(Exists(base + "Graphics/back.bmp"));
    kill(child, sig);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    if (WIFSIGNALED(status)) {
      // The child must end by the same signal it was sent, not by a normal exit from the handler.
      EXPECT_EQ(WTERMSIG(status), sig);
    }
    EXPECT_FALSE(Exists(base)) << base;
  }
  // After all three signals, tmp_ is left empty.
  EXPECT_THAT(test::Tree(tmp_.path()), ElementsAre());
}

}  // namespace
}  // namespace ambrelet
