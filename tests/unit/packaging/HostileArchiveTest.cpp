// Archives made to escape the destination, multiply their data or hide
// damage in nested levels; and writes that fail for lack of room.

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PackagingTestUtil.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet {
namespace {

using test::BuildRaw;
using test::Exists;
using test::MessageOf;
using test::ReadAll;
using test::ScratchDir;
using test::Stored;
using test::Tree;
using test::WriteAll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Bytes(const std::vector<std::uint8_t>& v) { return std::string(v.begin(), v.end()); }

// An archive of the given members, made in memory by the writer. Stored
// nested archives are unpacked where they lie, compressed ones are written
// out first: the tests below go both ways.
std::string Pack(const std::vector<std::pair<std::string, std::string>>& members,
                 TFileCompressionLevel level = TFileCompressionLevel::fcDefault) {
  std::vector<TZLBSource> sources;
  for (const auto& [name, content] : members) sources.push_back({"", name, "", content});
  TZLBArchive w;
  w.CompressionLevel = level;
  std::vector<std::uint8_t> out;
  w.CreateArchiveInMemory(out, sources);
  return Bytes(out);
}

const std::string kInner = Pack({{"evil.txt", "written outside"}, {"deeper.x", Pack({{"e.txt", "e"}})}});

const TFileCompressionLevel kLayouts[] = {TFileCompressionLevel::fcDefault, TFileCompressionLevel::fcNone};

TEST(HostileArchive, NestedFolderNamesThatPointBackAreRefusedEverywhere) {
  // "...x" would unpack into "..", ".x" and "..x" into their own folder.
  for (auto level : kLayouts) {
    for (const std::string name : {"...x", "...X", ".x", "..x", ".X", "..X"}) {
      SCOPED_TRACE(name + (level == TFileCompressionLevel::fcNone ? " stored" : " compressed"));
      ScratchDir dir;
      WriteAll(dir / "work/bystander.x", Pack({{"b.txt", "b"}}));
      const std::string inner = Pack({{"evil.txt", "written outside"}, {"deeper.x", Pack({{"e.txt", "e"}}, level)}}, level);

      // Through extract --nested: the outer archive's folder holds "...x".
      WriteAll(dir / "work/outer.x", Pack({{name, inner}}, level));
      EXPECT_THAT(MessageOf([&] { UnpackNested(dir / "work/outer.x"); }), HasSubstr("is not a safe name"));
      // And at start-up: the payload itself carries it.
      WriteAll(dir / "work/t/Data.Wex",
               Pack({{"Config.WEX", "[Project]"}, {"gfx.x", Pack({}, level)}, {name, inner}}, level));
      EXPECT_THAT(MessageOf([&] { UnpackPayload(dir / "work/t/Data.Wex"); }), HasSubstr("is not a safe name"));

      EXPECT_FALSE(Exists(dir / "work/evil.txt"));
      EXPECT_FALSE(Exists(dir / "work/outer/evil.txt"));
      EXPECT_FALSE(Exists(dir / "evil.txt"));
      EXPECT_TRUE(Exists(dir / "work/bystander.x")) << "a .x file outside the archive's folder was unpacked";
      EXPECT_FALSE(Exists(dir / "work/bystander"));
    }
  }
}

TEST(HostileArchive, NestedUnpackingNeverFollowsALinkInTheDestination) {
  for (const std::string name : {"docs", "DOCS", "Docs"}) {
    SCOPED_TRACE(name);
    ScratchDir dir;
    ScratchDir outside;
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / name).c_str()), 0);
    WriteAll(dir / (name + ".x"), kInner);
    EXPECT_EQ(MessageOf([&] { UnpackNested(dir / (name + ".x")); }),
              "Unable to create destination path \"" + dir / name + "\": a link stands where a folder belongs");
    EXPECT_TRUE(Tree(outside.path()).empty());
  }
  // A link planted where a stored nested archive unpacks, found by a
  // payload's folder archive.
  for (auto level : kLayouts) {
    ScratchDir dir;
    ScratchDir outside;
    WriteAll(dir / "t/Data.Wex", Pack({{"Config.WEX", "[Project]"},
                                       {"gfx.x", Pack({}, level)},
                                       {"pages.x", Pack({{"deeper.x", Pack({{"e.txt", "e"}}, level)}}, level)}},
                                      level));
    ASSERT_EQ(mkdir((dir / "t/pages").c_str(), 0700), 0);
    ASSERT_EQ(symlink(outside.path().c_str(), (dir / "t/pages/deeper").c_str()), 0);
    EXPECT_EQ(MessageOf([&] { UnpackPayload(dir / "t/Data.Wex"); }),
              "Unable to create destination path \"" + dir / "t/pages/deeper" + "\": a link stands where a folder belongs");
    EXPECT_TRUE(Tree(outside.path()).empty());
  }
}

// Three stored members of the same content laid out back to back, with a
// change to their records; the trailer's CRC is right.
std::string LaidOut(const std::function<void(std::vector<TZLBFileEntry>&)>& patch) {
  const std::string content = "shared bytes";
  std::vector<TZLBFileEntry> records;
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) {
    TZLBFileEntry e = Stored(name, content).entry;
    e.Offset = static_cast<std::uint32_t>(records.size() * content.size());
    records.push_back(e);
  }
  patch(records);
  std::string body = content + content + content;
  TZLBTrailer t;
  t.EntryCount = static_cast<std::uint32_t>(records.size());
  t.FormatMark = 1;
  t.DirectoryOffset = static_cast<std::uint32_t>(body.size());
  for (const auto& e : records) {
    std::uint8_t rec[kZLBRecordSize];
    EncodeEntry(e, rec);
    body.append(reinterpret_cast<char*>(rec), sizeof rec);
  }
  t.ArchiveCRC = test::Crc(body);
  std::uint8_t raw[kZLBTrailerSize];
  EncodeTrailer(t, raw);
  return body.append(reinterpret_cast<char*>(raw), sizeof raw);
}

TEST(HostileArchive, RecordsThatShareOrSkipDataAreCorrupt) {
  struct Case {
    const char* what;
    std::function<void(std::vector<TZLBFileEntry>&)> patch;
    std::string message;
  };
  const Case cases[] = {
      {"two records share one range", [](auto& r) { r[1].Offset = 0; }, "File (1) is corrupt"},
      {"every record on the same bytes", [](auto& r) { r[1].Offset = r[2].Offset = 0; }, "File (1) is corrupt"},
      {"a gap before the first member", [](auto& r) { r[0].Offset = 4; }, "File (0) is corrupt"},
      {"a stored member longer than its data", [](auto& r) { r[2].Size = r[2].PackedSize = 40; },
       "File (2) is corrupt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = LaidOut(c.patch);
    ScratchDir dir;
    TZLBArchive a;
    a.OpenArchiveBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "hostile");
    EXPECT_EQ(MessageOf([&] { a.ExtractArchive(dir / "out"); }), c.message);
    EXPECT_FALSE(Exists(dir / "out"));
    EXPECT_EQ(MessageOf([&] { a.TestArchive(); }), c.message);
  }
  // The untouched layout reads.
  const std::string sound = LaidOut([](auto&) {});
  TZLBArchive a;
  a.OpenArchiveBytes(std::vector<std::uint8_t>(sound.begin(), sound.end()), "sound");
  a.TestArchive();
}

TEST(HostileArchive, NestedUnpackingStopsAtItsBoundAndLeavesNothing) {
  // Eight MiB of zeros deflate to a few KiB; a hundred copies of that
  // archive deflate together to little more, so a small file would
  // unpack to 800 MiB.
  const std::string zeros(8u << 20, '\0');
  const std::string leaf = Pack({{"zeros.bin", zeros}});
  std::vector<std::pair<std::string, std::string>> copies;
  for (int i = 0; i < 100; ++i) copies.emplace_back("c" + std::to_string(i) + ".x", leaf);
  const std::string bomb = Pack({{"copies.x", Pack(copies)}});
  ASSERT_LT(bomb.size(), 200u * 1024);

  ScratchDir dir;
  WriteAll(dir / "bomb.x", bomb);
  EXPECT_THAT(MessageOf([&] { UnpackNested(dir / "bomb.x"); }),
              HasSubstr("bomb.x: unpacking stopped, the archives nested in it would write more than"));
  EXPECT_THAT(Tree(dir.path()), ElementsAre("bomb.x"));
}

// An archive whose only member has the wrong CRC, with a correct trailer.
std::string WrongCrc() {
  auto m = Stored("bad.txt", "content");
  m.entry.CRC ^= 1;
  return BuildRaw({m});
}

TEST(HostileArchive, MembersOfNestedArchivesAreCheckedAgainstTheirCRC) {
  for (auto level : kLayouts) {
    ScratchDir dir;
    WriteAll(dir / "outer.x", Pack({{"inner.x", WrongCrc()}}, level));
    EXPECT_EQ(MessageOf([&] { UnpackNested(dir / "outer.x"); }), "File (0) is corrupt");

    // At start-up, in the pictures' archive and in a folder's.
    WriteAll(dir / "a/Data.Wex", Pack({{"Config.WEX", "[Project]"}, {"gfx.x", WrongCrc()}}, level));
    EXPECT_EQ(MessageOf([&] { UnpackPayload(dir / "a/Data.Wex"); }), "File (0) is corrupt");
    WriteAll(dir / "b/Data.Wex",
             Pack({{"Config.WEX", "[Project]"}, {"gfx.x", Pack({})}, {"pages.x", WrongCrc()}}, level));
    EXPECT_EQ(MessageOf([&] { UnpackPayload(dir / "b/Data.Wex"); }), "File (0) is corrupt");
  }
}

TEST(HostileArchive, StoredNestedArchivesAreCheckedAsMembersAndAsArchives) {
  // A stored gfx.x is read where it lies, yet its damage is found as when
  // it was written out: by its record's CRC, then by its own trailer's.
  // The payload's CRC pass computes both for its members; an archive
  // stored one level further down (in pages.x) is checked by a pass of
  // its own.
  const std::string inner = Pack({{"back.bmp", "BM picture bytes"}}, TFileCompressionLevel::fcNone);
  std::string damaged = inner;
  damaged[3] ^= 0x20;
  auto gfx_record_says = [&](const std::string& data, const std::string& crc_of) {
    auto m = Stored("gfx.x", data);
    m.entry.CRC = test::Crc(crc_of);
    return BuildRaw({Stored("Config.WEX", "[Project]"), m, Stored("z.txt", "z")});
  };
  auto deeper_record_says = [&](const std::string& data, const std::string& crc_of) {
    auto m = Stored("deeper.x", data);
    m.entry.CRC = test::Crc(crc_of);
    return BuildRaw({Stored("Config.WEX", "[Project]"), Stored("gfx.x", Pack({}, TFileCompressionLevel::fcNone)),
                     Stored("pages.x", BuildRaw({Stored("a.txt", "a"), m}))});
  };
  struct Case {
    const char* what;
    std::string payload;
    std::string message;
    const char* never_made;
  };
  const Case cases[] = {
      {"bytes changed after its record was written", gfx_record_says(damaged, inner), "File (1) is corrupt",
       "Graphics/back.bmp"},
      {"record and bytes agree, its own CRC does not", gfx_record_says(damaged, damaged),
       "The archive file appears to be corrupted", "Graphics/back.bmp"},
      {"its trailer cut short", gfx_record_says(inner.substr(0, 20), inner.substr(0, 20)),
       "The archive file appears to be corrupted", "Graphics/back.bmp"},
      {"one level down, bytes changed", deeper_record_says(damaged, inner), "File (1) is corrupt", "pages"},
      {"one level down, its own CRC wrong", deeper_record_says(damaged, damaged),
       "The archive file appears to be corrupted", "pages"},
      {"one level down, its trailer cut short", deeper_record_says(inner.substr(0, 20), inner.substr(0, 20)),
       "The archive file appears to be corrupted", "pages"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteAll(dir / "t/Data.Wex", c.payload);
    EXPECT_EQ(MessageOf([&] { UnpackPayload(dir / "t/Data.Wex"); }), c.message);
    EXPECT_FALSE(Exists(dir / "t" + "/" + c.never_made));
  }
  // The sound ones unpack.
  ScratchDir dir;
  WriteAll(dir / "t/Data.Wex", gfx_record_says(inner, inner));
  UnpackPayload(dir / "t/Data.Wex");
  EXPECT_THAT(Tree(dir / "t"), ElementsAre("Config.WEX", "Data.Wex", "Graphics/", "Graphics/back.bmp", "z.txt"));
  WriteAll(dir / "u/Data.Wex", deeper_record_says(inner, inner));
  UnpackPayload(dir / "u/Data.Wex");
  EXPECT_THAT(Tree(dir / "u"),
              ElementsAre("Config.WEX", "Data.Wex", "pages/", "pages/a.txt", "pages/deeper/", "pages/deeper/back.bmp"));
}

TEST(HostileArchive, FailedNestedUnpackingRemovesWhatItCreated) {
  for (auto level : kLayouts) {
    // good.x unpacks, then bad.x fails: the whole run is undone.
    const std::string outer =
        Pack({{"good.x", Pack({{"g.txt", "g"}}, level)}, {"bad.x", WrongCrc()}, {"z.txt", "z"}}, level);
    ScratchDir dir;
    WriteAll(dir / "new/outer.x", outer);
    EXPECT_EQ(MessageOf([&] { UnpackNested(dir / "new/outer.x"); }), "File (0) is corrupt");
    EXPECT_THAT(Tree(dir / "new"), ElementsAre("outer.x"));

    // A folder that was there keeps what it had, and only that.
    WriteAll(dir / "old/outer.x", outer);
    WriteAll(dir / "old/outer/mine.txt", "mine");
    WriteAll(dir / "old/outer/z.txt", "replaced, but not removed");
    EXPECT_EQ(MessageOf([&] { UnpackNested(dir / "old/outer.x"); }), "File (0) is corrupt");
    EXPECT_THAT(Tree(dir / "old"), ElementsAre("outer.x", "outer/", "outer/mine.txt", "outer/z.txt"));
  }
}

// Runs f with writes limited to limit bytes a file (the next write past
// it fails with EFBIG), as on a file system that has run out of room.
std::string WithFileSizeLimit(rlim_t limit, const std::function<void()>& f) {
  struct rlimit old;
  getrlimit(RLIMIT_FSIZE, &old);
  auto previous = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = limit;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string message = MessageOf(f);
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, previous);
  return message;
}

TEST(HostileArchive, AFailedWriteIsReportedAsSuchNotAsCorruptData) {
  ScratchDir dir;
  const std::string big = test::Noise(300000, 7);
  WriteAll(dir / "a.zlb", Pack({{"small.txt", "s"}, {"big.bin", big}}));
  // Also into an own folder, where the file is written under its name:
  // what was written of it goes again.
  for (bool own : {false, true}) {
    TZLBArchive a;
    a.OwnDestination = own;
    a.OpenArchive(dir / "a.zlb");
    const std::string out = dir / (own ? "own" : "out");
    const std::string message = WithFileSizeLimit(100000, [&] { a.ExtractArchive(out); });
    EXPECT_EQ(message, "Unable to write to " + out + ": File too large (293.0 KiB needed)");
    EXPECT_THAT(Tree(out), ElementsAre("small.txt"));
  }

  // The payload copied out of a bundled program, at start-up.
  WriteAll(dir / "runtime", "\x7f" "ELF");
  AppendPayload(dir / "runtime", dir / "a.zlb", dir / "app");
  mkdir((dir / "t").c_str(), 0700);
  const std::string saved = WithFileSizeLimit(100000, [&] { SavePayload(dir / "app", dir / "t/Data.Wex"); });
  EXPECT_THAT(saved, HasSubstr("Unable to write to " + (dir / "t") + ": File too large ("));
  EXPECT_FALSE(Exists(dir / "t/Data.Wex"));
}

TEST(ArchiveReader, ArchivesInMemoryReadLikeFiles) {
  const std::string bytes = Pack({{"a.txt", "alpha"}, {"b.txt", test::Text(50)}});
  ScratchDir dir;
  TZLBArchive a;
  a.CheckCRC = true;
  a.OpenArchiveBytes(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), "mem");
  ASSERT_EQ(a.FileCount(), 2);
  a.TestArchive();
  a.ExtractArchive(dir / "out");
  EXPECT_EQ(ReadAll(dir / "out/a.txt"), "alpha");
  EXPECT_EQ(ReadAll(dir / "out/b.txt"), test::Text(50));
  std::vector<std::uint8_t> damaged(bytes.begin(), bytes.end());
  damaged[2] ^= 1;
  EXPECT_EQ(MessageOf([&] { a.OpenArchiveBytes(damaged, "mem"); }), "The archive file appears to be corrupted");
}

}  // namespace
}  // namespace ambrelet
