// Reading archives built byte by byte (by make_fixtures.py and BuildRaw):
// layout, names, events, progress, every failure message, safe extraction.

#include <fcntl.h>
#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PackagingTestUtil.h"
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

// Content of the fixtures' hello member; its CR LF ending must come back byte for byte, so
// extraction may not change line endings.
const std::string kHello = "Hello, archive!\r\n";

// Rebuilds exactly the text held by mixed.zlb's text.txt member, 400 numbered CR LF lines, so the
// extracted file can be compared without a copy on disk.
std::string FixtureText() {
  std::string s;
  for (int i = 0; i < 400; ++i) s += "Line " + std::to_string(i) + " of a text that compresses well.\r\n";
  return s;
}

TEST(ArchiveReader, ReadsTheHandBuiltLayouts) {
  struct Case {
    const char* file;
    std::vector<std::string> names;
    std::vector<std::string> paths;
    // A negative value means the record's Stored flag is not checked for that case, as for both
    // members of nested.zlb.
    std::vector<int> stored;
    std::uint8_t directory_compressed;
  };
  const Case cases[] = {
      {"stored_plain.zlb", {"hello.txt", "empty.txt"}, {"", ""}, {1, 1}, 0},
      {"mixed.zlb", {"text.txt", "picture.bin", "Men\xC3\xBC \xE2\x82\xAC.txt"},
       {"", "\\Pictures\\", "Docs\\\\Sub"}, {0, 1, 0}, 1},
      {"nested.zlb", {"Docs.x", "top.txt"}, {"", ""}, {-1, -1}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TZLBArchive a;
    ASSERT_TRUE(a.OpenArchive(Fixture(c.file)));
    EXPECT_EQ(a.Trailer().DirectoryCompressed, c.directory_compressed);
    ASSERT_EQ(a.FileCount(), static_cast<int>(c.names.size()));
    // Member offsets count from the first member's data, and each member starts where the previous
    // one's packed bytes end: if hello.txt's data takes 17 bytes, empty.txt must sit at offset 17.
    std::uint32_t next_offset = 0;
    for (int i = 0; i < a.FileCount(); ++i) {
      TZLBFileEntry e;
      a.GetFileEntry(i, e);
      EXPECT_EQ(e.FileName, c.names[i]);
      EXPECT_EQ(e.Path, c.paths[i]);
      if (c.stored[i] >= 0) {
        EXPECT_EQ(e.Stored, c.stored[i]);
      }
      EXPECT_EQ(e.Offset, next_offset);
      next_offset += e.PackedSize;
    }
  }
}

TEST(ArchiveReader, ExtractsContentWithAndWithoutPaths) {
  ScratchDir dir;
  TZLBArchive a;
  // Makes extraction compare each member against its recorded checksum, so a wrong byte would fail
  // here rather than only in the content checks.
  a.CheckCRC = true;
  a.OpenArchive(Fixture("mixed.zlb"));
  // Without ExtractWithPath every member lands directly in the destination and its Path is
  // ignored, so the two members with folders come out beside text.txt.
  a.ExtractArchive(dir / "flat");
  const std::string menu = "Men\xC3\xBC \xE2\x82\xAC.txt";
  EXPECT_THAT(test::Tree(dir / "flat"), ElementsAre(menu, "picture.bin", "text.txt"));
  EXPECT_EQ(ReadAll(dir / "flat/text.txt"), FixtureText());
  EXPECT_EQ(ReadAll(dir / "flat/picture.bin").size(), 3000u);
  EXPECT_EQ(ReadAll(dir / ("flat/" + menu)), kHello);

  // From here on, each record's Path becomes folders under the destination.
  a.ExtractWithPath = true;
  a.ExtractArchive(dir / "tree/");
  // Leading, trailing and doubled backslashes of a record's Path only
  // separate folders.
  EXPECT_THAT(test::Tree(dir / "tree"),
              ElementsAre("Docs/", "Docs/Sub/", "Docs/Sub/" + menu, "Pictures/", "Pictures/picture.bin",
                          "text.txt"));

  TZLBArchive s;
  // Both members here are stored and one is empty: an empty member must still produce a file.
  s.OpenArchive(Fixture("stored_plain.zlb"));
  s.ExtractArchive(dir / "stored");
  EXPECT_EQ(ReadAll(dir / "stored/hello.txt"), kHello);
  EXPECT_TRUE(Exists(dir / "stored/empty.txt"));
  EXPECT_EQ(ReadAll(dir / "stored/empty.txt"), "");
}

TEST(ArchiveReader, ChangedBytesBeforeTheTrailerAreCaughtButReservedOnesAreNot) {
  ScratchDir dir;
  const std::string original = ReadAll(Fixture("mixed.zlb"));
  // The trailer is the last 36 bytes, and t is its first byte, which holds the archive CRC over
  // everything before it (the t + 0 case).
  const std::size_t t = original.size() - 36;
  struct Case {
    std::size_t at;
    bool opens;
  };
  const Case cases[] = {
      {0, false},       {original.size() / 2, false}, {t - 1, false},
      {t + 8, true},    // FormatMark
      {t + 12, true},   // DirectoryPackedSize
      {t + 21, true},   {t + 35, true},                // reserved
      {t + 0, false},   // the CRC itself
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.at);
    std::string copy = original;
    // XOR with 0x41 changes the byte whatever its value, so every case really alters the file.
    copy[c.at] = static_cast<char>(copy[c.at] ^ 0x41);
    WriteAll(dir / "a.zlb", copy);
    TZLBArchive a;
    // These trailer bytes lie outside the CRC's range, and changing them still lets the archive
    // open with its three records.
    if (c.opens) {
      EXPECT_TRUE(a.OpenArchive(dir / "a.zlb"));
      EXPECT_EQ(a.FileCount(), 3);
    } else {
      EXPECT_EQ(MessageOf([&] { a.OpenArchive(dir / "a.zlb"); }),
                "The archive file appears to be corrupted");
      // A failed open leaves no archive open and no name behind.
      EXPECT_EQ(a.ArchiveName(), "");
      EXPECT_EQ(MessageOf([&] { a.FileCount(); }), "No archive is currently open");
    }
  }
}

TEST(ArchiveReader, OpeningFailuresCarryTheirMessages) {
  ScratchDir dir;
  // Nine bytes, fewer than the 36 of a trailer, which reads as corruption rather than as a missing
  // file.
  WriteAll(dir / "short.zlb", "too short");
  struct Case {
    std::string file;
    std::string message;
  };
  const Case cases[] = {
      {dir / "missing.zlb", "Archive file not found"},
      {dir.path(), "Archive file not found"},  // a folder is no archive file
      {dir / "short.zlb", "The archive file appears to be corrupted"},
      {Fixture("directory_damaged.zlb"), "Unable to read archive file list"},
      {Fixture("directory_too_large.zlb"), "Unable to read archive file list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TZLBArchive a;
    EXPECT_EQ(MessageOf([&] { a.OpenArchive(c.file); }), c.message);
    EXPECT_EQ(a.ArchiveName(), "");
  }
}

TEST(ArchiveReader, UnableToOpenNamesTheFile) {
  ScratchDir dir;
  // Opening: the descriptor table is full.
  {
    TZLBArchive a;
    // Opening and closing a descriptor gives the lowest free number; with the soft limit set to
    // it, say 5 when 0 to 4 are taken, the next open fails.
    int probe = open("/dev/null", O_RDONLY);
    ASSERT_GE(probe, 0);
    close(probe);
    rlimit old{};
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(probe);
    setrlimit(RLIMIT_NOFILE, &tight);
    std::string msg = MessageOf([&] { a.OpenArchive(Fixture("mixed.zlb")); });
    // Restored straight after the call so the rest of the process can open files again.
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(msg, "Unable to open file (" + Fixture("mixed.zlb") + ")");
  }
  // Extracting: the file went away after opening.
  WriteAll(dir / "gone.zlb", ReadAll(Fixture("mixed.zlb")));
  TZLBArchive a;
  a.OpenArchive(dir / "gone.zlb");
  // Extraction opens the archive again by its name, so removing the file after a successful open
  // gives the open error naming that path.
  unlink((dir / "gone.zlb").c_str());
  EXPECT_EQ(MessageOf([&] { a.ExtractArchive(dir / "out"); }), "Unable to open file (" + dir / "gone.zlb" + ")");
}

// Each folder is opened once for an extraction, but an archive with more
// folders than the process may hold open must extract all the same.
TEST(ArchiveReader, MoreFoldersThanOpenDescriptorsAllowed) {
  ScratchDir dir;
  std::vector<TZLBSource> files;
  // Each of the 300 members sits in its own folder, d0 to d299, with its index as its content; the
  // fourth field is that content, as the reads at the end show.
  for (int i = 0; i < 300; ++i) {
    files.push_back({"", "f.txt", "d" + std::to_string(i), std::to_string(i)});
  }
  std::vector<std::uint8_t> bytes;
  TZLBArchive w;
  w.CreateArchiveInMemory(bytes, files);
  WriteAll(dir / "many.zlb", std::string(bytes.begin(), bytes.end()));
  for (const bool own : {false, true}) {
    TZLBArchive a;
    a.ExtractWithPath = true;
    a.OwnDestination = own;
    a.OpenArchive(dir / "many.zlb");
    rlimit old{};
    getrlimit(RLIMIT_NOFILE, &old);
    rlimit tight = old;
    // A soft limit of 128 descriptors is well under the 300 folders, so extraction cannot keep one
    // open per folder.
    tight.rlim_cur = 128;
    setrlimit(RLIMIT_NOFILE, &tight);
    const std::string out = dir / (own ? "own" : "shared");
    std::string msg;
    // Caught here rather than left to escape, so the limit below is restored whatever happens; an
    // empty msg means the extraction succeeded.
    try {
      a.ExtractArchive(out);
    } catch (const std::exception& e) {
      msg = e.what();
    }
    setrlimit(RLIMIT_NOFILE, &old);
    EXPECT_EQ(msg, "") << (own ? "own destination" : "any destination");
    // Both ends of the run are checked: the last folder written and the first.
    EXPECT_EQ(ReadAll(out + "/d299/f.txt"), "299");
    EXPECT_EQ(ReadAll(out + "/d0/f.txt"), "0");
  }
}

TEST(ArchiveReader, ClosedStateAndIndexChecks) {
  TZLBArchive a;
  EXPECT_EQ(MessageOf([&] { a.FileCount(); }), "No archive is currently open");
  EXPECT_EQ(MessageOf([&] { a.ExtractArchive("/tmp/x"); }), "No archive is currently open");
  // An empty name returns false rather than throwing, and leaves the archive closed.
  EXPECT_FALSE(a.OpenArchive(""));
  EXPECT_EQ(MessageOf([&] { a.FileCount(); }), "No archive is currently open");

  a.OpenArchive(Fixture("stored_plain.zlb"));
  TZLBFileEntry e;
  // Valid indices run from 0 to FileCount() - 1; stored_plain.zlb has two records, so 2 is the
  // first bad one.
  EXPECT_EQ(MessageOf([&] { a.GetFileEntry(-1, e); }), "Index out of bounds");
  EXPECT_EQ(MessageOf([&] { a.GetFileEntry(2, e); }), "Index out of bounds");
  a.GetFileEntry(1, e);
  EXPECT_EQ(e.FileName, "empty.txt");
  // Opening with an empty name closes the archive that was open.
  EXPECT_FALSE(a.OpenArchive(""));
  EXPECT_EQ(MessageOf([&] { a.FileCount(); }), "No archive is currently open");
}

TEST(ArchiveReader, OpenedHandlerFailureMeansNoFileList) {
  TZLBArchive a;
  // An exception from the opened handler is reported as the file-list failure, and the archive is
  // closed again.
  a.OnArchiveOpened = [](TZLBArchive&) { throw std::runtime_error("handler"); };
  EXPECT_EQ(MessageOf([&] { a.OpenArchive(Fixture("mixed.zlb")); }), "Unable to read archive file list");
  EXPECT_EQ(a.ArchiveName(), "");
}

TEST(ArchiveReader, BrokenMembersAreCorruptAndLeaveNothingHalfWritten) {
  struct Case {
    const char* file;
    std::string message;
    std::vector<std::string> left;
  };
  // Each case gives the index of the failing member and the files that remain: members before it
  // stay, and the failing one is gone.
  const Case cases[] = {
      {"member_damaged.zlb", "File (1) is corrupt", {"first.txt"}},
      {"member_too_long.zlb", "File (1) is corrupt", {"ok.txt"}},
      {"member_too_short.zlb", "File (0) is corrupt", {}},
      {"member_outside.zlb", "File (0) is corrupt", {}},
  };
  // Into a folder of the program's own, members are written under their
  // names straight away: one that fails is removed all the same.
  for (bool own : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.file) + (own ? " into an own folder" : ""));
      ScratchDir dir;
      TZLBArchive a;
      a.OwnDestination = own;
      a.OpenArchive(Fixture(c.file));
      EXPECT_EQ(MessageOf([&] { a.ExtractArchive(dir / "out"); }), c.message);
      // Data outside the layout are refused before the folder is made.
      EXPECT_EQ(Exists(dir / "out") ? test::Tree(dir / "out") : std::vector<std::string>{}, c.left);
      // The archive stays open after a failed extraction.
      EXPECT_GT(a.FileCount(), 0);
    }
  }
}

TEST(ArchiveReader, CheckCRCCatchesAWrongChecksum) {
  ScratchDir dir;
  auto m = test::Compressed("a.txt", kHello);
  // Flipping the lowest bit leaves the data intact, so only the recorded checksum disagrees.
  m.entry.CRC ^= 1;
  WriteAll(dir / "a.zlb", test::BuildRaw({test::Stored("ok.txt", "ok"), m}));
  TZLBArchive a;
  a.OpenArchive(dir / "a.zlb");
  // With CheckCRC not set the mismatch goes unnoticed and the bytes are written.
  a.ExtractArchive(dir / "unchecked");
  EXPECT_EQ(ReadAll(dir / "unchecked/a.txt"), kHello);
  a.CheckCRC = true;
  EXPECT_EQ(MessageOf([&] { a.ExtractArchive(dir / "checked"); }), "File (1) is corrupt");
  // The stored member before the bad one is kept; the bad one leaves no file.
  EXPECT_THAT(test::Tree(dir / "checked"), ElementsAre("ok.txt"));
  // TestArchive, with CheckCRC on, reports the same member.
  EXPECT_EQ(MessageOf([&] { a.TestArchive(); }), "File (1) is corrupt");
}

TEST(ArchiveReader, DestinationThatCannotBeMade) {
  ScratchDir dir;
  WriteAll(dir / "file", "x");
  TZLBArchive a;
  a.OpenArchive(Fixture("stored_plain.zlb"));
  // The message names the folder and why (a file and a folder of one name).
  EXPECT_EQ(MessageOf([&] { a.ExtractArchive(dir / "file/sub"); }),
            "Unable to create destination path \"" + dir / "file/sub" + "\": Not a directory");
}

TEST(ArchiveReader, UnsafeNamesAndPathsAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* file;
    bool with_path;
    bool refused;
  };
  // Folder tricks in a record's Path are refused only when paths are used, since otherwise Path is
  // ignored; bad member names are refused either way.
  const Case cases[] = {
      {"unsafe_dotdot.zlb", true, true},  {"unsafe_dotdot.zlb", false, false},
      {"unsafe_drive.zlb", true, true},   {"unsafe_drive.zlb", false, false},
      {"unsafe_name.zlb", false, true},   {"unsafe_dotname.zlb", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + (c.with_path ? " with paths" : ""));
    ScratchDir dir;
    TZLBArchive a;
    a.ExtractWithPath = c.with_path;
    a.OpenArchive(Fixture(c.file));
    if (c.refused) {
      // Refusal comes before any folder is made, so not even a/b/out exists afterwards.
      EXPECT_THAT(MessageOf([&] { a.ExtractArchive(dir / "a/b/out"); }), HasSubstr("unsafe"));
      EXPECT_THAT(test::Tree(dir.path()), ElementsAre());
    } else {
      a.ExtractArchive(dir / "a/b/out");
      // Without paths everything written stays under a/.
      for (const auto& p : test::Tree(dir.path())) EXPECT_EQ(p.rfind("a/", 0), 0u) << p;
    }
  }
}

TEST(ArchiveReader, LinksInsideTheDestinationAreNeverFollowed) {
  for (bool own : {false, true}) {
    SCOPED_TRACE(own ? "into an own folder" : "into any folder");
    ScratchDir dir;
    ScratchDir outside;
    WriteAll(outside / "victim.txt", "precious");
    ASSERT_EQ(mkdir((dir / "out").c_str(), 0755), 0);
    // A link where a member file goes, a dangling one where another goes,
    // and one where a member's folder goes.
    ASSERT_EQ(symlink((outside / "victim.txt").c_str(), (dir / "out/hello.txt").c_str()), 0);
    ASSERT_EQ(symlink((outside / "made.txt").c_str(), (dir / "out/empty.txt").c_str()), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "out/Pictures").c_str()), 0);

    TZLBArchive a;
    a.OwnDestination = own;
    a.OpenArchive(Fixture("stored_plain.zlb"));
    // Extraction replaces each link with a regular file and never writes through it, so the victim
    // keeps its content.
    a.ExtractArchive(dir / "out");
    EXPECT_EQ(ReadAll(outside / "victim.txt"), "precious");
    EXPECT_EQ(ReadAll(dir / "out/hello.txt"), kHello);
    for (const char* name : {"out/hello.txt", "out/empty.txt"}) {
      struct stat st;
      ASSERT_EQ(lstat((dir / name).c_str(), &st), 0);
      EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
    }

    TZLBArchive m;
    m.OwnDestination = own;
    m.ExtractWithPath = true;
    m.OpenArchive(Fixture("mixed.zlb"));
    // mixed.zlb with paths needs a Pictures folder, which here is a link; making the folder fails
    // instead of following it.
    EXPECT_THAT(MessageOf([&] { m.ExtractArchive(dir / "out"); }),
                StartsWith("Unable to create destination path \"" + dir / "out/"));
    // Nothing at all was written through either link into the outside folder.
    EXPECT_THAT(test::Tree(outside.path()), ElementsAre("victim.txt"));
  }
}

TEST(ArchiveReader, ReplaceHandlerAndExtractedEvents) {
  ScratchDir dir;
  WriteAll(dir / "out/hello.txt", "mine");
  TZLBArchive a;
  a.OpenArchive(Fixture("stored_plain.zlb"));
  std::vector<std::string> asked, extracted;
  a.OnFileExtracted = [&](const std::string& f) { extracted.push_back(f); };

  // No handler: the existing file is overwritten.
  a.ExtractArchive(dir / "out/");
  EXPECT_EQ(ReadAll(dir / "out/hello.txt"), kHello);
  // The event gets the destination as given, glued to the member name.
  EXPECT_THAT(extracted, ElementsAre(dir / "out/hello.txt", dir / "out/empty.txt"));

  WriteAll(dir / "out/hello.txt", "mine");
  extracted.clear();
  // The handler is called with replace already false; leaving it false keeps the existing file.
  a.OnReplaceFile = [&](const std::string& f, bool& replace) {
    asked.push_back(f);
    EXPECT_FALSE(replace);
  };
  a.ExtractArchive(dir / "out");
  EXPECT_EQ(ReadAll(dir / "out/hello.txt"), "mine");
  // empty.txt is asked about too, since the first extraction left it behind.
  EXPECT_THAT(asked, ElementsAre(dir / "out/hello.txt", dir / "out/empty.txt"));
  // A member kept by the handler raises no extracted event.
  EXPECT_THAT(extracted, ElementsAre());

  // A destination with doubled separators lands in the same place; the
  // event still gets the argument exactly as given.
  a.OnReplaceFile = [](const std::string&, bool& replace) { replace = true; };
  a.ExtractArchive(dir.path() + "//out//");
  EXPECT_EQ(ReadAll(dir / "out/hello.txt"), kHello);
  EXPECT_EQ(extracted.front(), dir.path() + "//out//hello.txt");
  extracted.clear();
  a.ExtractArchive(dir / "out");
  // Without a trailing separator the event string is a plain join, so out and hello.txt give
  // .../outhello.txt.
  EXPECT_EQ(extracted.front(), dir.path() + "/outhello.txt");

  // Into an own folder a new file is made at once, and one already there
  // still goes to the handler.
  a.OwnDestination = true;
  WriteAll(dir / "out/hello.txt", "mine");
  // Removing empty.txt makes it a new file, which goes straight to disk without the handler.
  unlink((dir / "out/empty.txt").c_str());
  asked.clear();
  extracted.clear();
  a.OnReplaceFile = [&](const std::string& f, bool& replace) {
    asked.push_back(f);
    replace = false;
  };
  a.ExtractArchive(dir / "out/");
  EXPECT_EQ(ReadAll(dir / "out/hello.txt"), "mine");
  EXPECT_THAT(asked, ElementsAre(dir / "out/hello.txt"));
  EXPECT_THAT(extracted, ElementsAre(dir / "out/empty.txt"));
  EXPECT_THAT(test::Tree(dir / "out"), ElementsAre("empty.txt", "hello.txt"));
}

TEST(ArchiveReader, ProgressPhasesAndRounding) {
  ScratchDir dir;
  // 163840 bytes in 4096-byte pieces: 2.5 % after the first piece (to 2,
  // halves go to even) and 7.5 % after the third (to 8).
  const std::string big = test::Text(4000).substr(0, 163840);
  // The empty member comes first to show that it raises no progress call.
  WriteAll(dir / "p.zlb", test::BuildRaw({test::Stored("empty.txt", ""), test::Compressed("big.txt", big)}));
  TZLBArchive a;
  std::vector<std::pair<std::string, int>> calls;
  a.OnProgress = [&](const std::string& m, int p) { calls.emplace_back(m, p); };
  a.OpenArchive(dir / "p.zlb");
  // Closing first (idle, no name yet), the directory's 1064 bytes in one
  // piece, then the idle phase with the name.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], std::make_pair(std::string(), 0));
  EXPECT_EQ(calls[1], std::make_pair(std::string("Extracting archive registry"), 100));
  EXPECT_EQ(calls[2], std::make_pair(dir / "p.zlb", 0));

  calls.clear();
  a.ExtractArchive(dir / "out");
  ASSERT_EQ(calls.size(), 41u);  // no call for the empty member, 40 pieces, idle
  EXPECT_EQ(calls[0], std::make_pair(std::string("Extracting big.txt"), 2));
  // After two pieces, 8192 / 163840 is exactly 5 %.
  EXPECT_EQ(calls[1].second, 5);
  EXPECT_EQ(calls[2].second, 8);
  EXPECT_EQ(calls[39].second, 100);
  // After the last member the idle phase is reported with the archive's name and 0.
  EXPECT_EQ(calls[40], std::make_pair(dir / "p.zlb", 0));

  calls.clear();
  a.CloseArchive();
  // Closing reports only the idle phase, with no name.
  EXPECT_THAT(calls, ElementsAre(std::make_pair(std::string(), 0)));
}

TEST(ArchiveReader, StreamCRCCoversAllButTheTail) {
  ScratchDir dir;
  const std::string data = test::Noise(25000, 7);
  WriteAll(dir / "d", data);
  int fd = open((dir / "d").c_str(), O_RDONLY);
  // The second argument is how many tail bytes to leave out; 36 matches the trailer size.
  EXPECT_EQ(StreamCRC32(fd, 36), test::Crc(data.substr(0, data.size() - 36)));
  // The descriptor is not rewound between calls, so each pass must read from the start on its own.
  EXPECT_EQ(StreamCRC32(fd, 0), test::Crc(data));
  // Leaving out as many bytes as the file has, or more, covers nothing and gives 0, the CRC of no
  // bytes, rather than an error.
  EXPECT_EQ(StreamCRC32(fd, data.size()), 0u);
  EXPECT_EQ(StreamCRC32(fd, data.size() + 5), 0u);
  close(fd);
}

TEST(ArchiveReader, StreamCRCNotesTheCRCAtEachMarkAndRangesBetweenThem) {
  // Longer than two of the pass's pieces, so that marks fall inside a
  // piece, on a piece's edge and at the very end.
  const std::string data = test::Noise(2 * kZLBCrcPiece + 5000, 3);
  // The pass covers data up to end, leaving out a trailer's worth at the tail.
  const std::uint64_t end = data.size() - kZLBTrailerSize;
  ZLBMemorySource source(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
  struct Case {
    const char* what;
    std::vector<std::uint64_t> marks;
    std::vector<std::uint64_t> noted;
  };
  // Marks are noted once each and only up to end itself: a repeated 7 gives one note, and end + 1
  // and data.size() lie past the covered bytes, so they are dropped.
  const Case cases[] = {
      {"none", {}, {}},
      {"the start and the end", {0, end}, {0, end}},
      {"inside and on the edge of a piece", {1, 4095, kZLBCrcPiece, kZLBCrcPiece + 1}, {1, 4095, kZLBCrcPiece, kZLBCrcPiece + 1}},
      {"twice the same", {7, 7, 9}, {7, 9}},
      {"past what the pass covers", {5, end + 1, data.size()}, {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ZLBCrcMark> noted;
    // The return value is the CRC of all covered bytes, whatever marks are asked for.
    EXPECT_EQ(StreamCRC32(source, kZLBTrailerSize, c.marks, noted), test::Crc(data.substr(0, end)));
    std::vector<std::uint64_t> offsets;
    for (const auto& m : noted) {
      offsets.push_back(m.Offset);
      // A note's Crc is the CRC of all bytes before its offset.
      EXPECT_EQ(m.Crc, test::Crc(data.substr(0, m.Offset))) << m.Offset;
    }
    EXPECT_EQ(offsets, c.noted);
    // Every range between two marks, the empty one included.
    for (const auto& a : noted) {
      for (const auto& b : noted) {
        if (a.Offset <= b.Offset) {
          // RangeCRC32 gives the CRC of the bytes between two notes from those two notes alone;
          // with a equal to b the range is empty.
          EXPECT_EQ(RangeCRC32(a, b), test::Crc(data.substr(a.Offset, b.Offset - a.Offset))) << a.Offset << ".." << b.Offset;
        }
      }
    }
  }
}

TEST(ArchiveReader, OpeningNotesTheCRCsOfStoredMembersOnly) {
  const std::string picture = test::Noise(5000, 9);
  const std::string tiny = "short";
  ScratchDir dir;
  WriteAll(dir / "a.zlb", test::BuildRaw({test::Compressed("text.txt", test::Text(100)), test::Stored("picture.bin", picture),
                                          test::Stored("tiny.txt", tiny)}));
  TZLBArchive a;
  a.OpenArchive(dir / "a.zlb");
  TZLBFileEntry text, pic, small;
  a.GetFileEntry(0, text);
  a.GetFileEntry(1, pic);
  a.GetFileEntry(2, small);
  // The noted range is exactly a stored member's data, from Offset to Offset + Size.
  EXPECT_EQ(a.NotedCRC(pic.Offset, pic.Offset + pic.Size), test::Crc(picture));
  // All but the last bytes, as a trailer of an archive stored there.
  EXPECT_EQ(a.NotedCRC(pic.Offset, pic.Offset + pic.Size - kZLBTrailerSize),
            test::Crc(picture.substr(0, picture.size() - kZLBTrailerSize)));
  EXPECT_EQ(a.NotedCRC(small.Offset, small.Offset + small.Size), test::Crc(tiny));
  // A compressed member's bytes are not noted, nor any other range.
  EXPECT_EQ(a.NotedCRC(text.Offset, text.Offset + text.PackedSize), std::nullopt);
  // Only ranges that start and end on noted offsets are kept; moving the start by one byte gives
  // nothing.
  EXPECT_EQ(a.NotedCRC(pic.Offset + 1, pic.Offset + pic.Size), std::nullopt);
  EXPECT_EQ(a.NotedCRC(pic.Offset + pic.Size, pic.Offset), std::nullopt);
  a.CloseArchive();
  // Closing drops every noted CRC.
  EXPECT_EQ(a.NotedCRC(pic.Offset, pic.Offset + pic.Size), std::nullopt);
}

TEST(ArchiveReader, ListFolderPutsSubfolderEntriesFirst) {
  ScratchDir dir;
  WriteAll(dir / "root/a.txt", "a");
  WriteAll(dir / "root/Sub/b.txt", "b");
  WriteAll(dir / "root/Sub/Deeper/c.txt", "c");
  // Lists dir/root/ with the given flags into a fresh archive object, so settings never carry over
  // between calls.
  auto list = [&](bool recurse, bool save) {
    TZLBArchive a;
    a.RecursePaths = recurse;
    a.SavePaths = save;
    std::vector<std::string> files;
    a.ListFolder(dir / "root/", files);
    return files;
  };
  const std::string r = dir / "root";
  // Without recursion only the top folder's file comes back.
  EXPECT_THAT(list(false, false), ElementsAre(r + "/a.txt"));
  // Within one folder the order is the file system's; across folders the
  // entries of a subfolder come before those of the folder holding it.
  auto all = list(true, true);
  auto at = [&](const std::string& p) {
    auto it = std::find(all.begin(), all.end(), r + p);
    EXPECT_NE(it, all.end()) << p;
    return it - all.begin();
  };
  // With SavePaths the folders Sub and Sub/Deeper are entries too, giving five: three files and
  // two folders.
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(at("/Sub/Deeper/c.txt"), 0);
  EXPECT_LT(std::max(at("/Sub/b.txt"), at("/Sub/Deeper")), std::min(at("/a.txt"), at("/Sub")));
  // Without SavePaths the folders themselves are left out, leaving the three files.
  EXPECT_THAT(list(true, false), ::testing::UnorderedElementsAre(r + "/Sub/Deeper/c.txt", r + "/Sub/b.txt", r + "/a.txt"));
}

}  // namespace
}  // namespace ambrelet
