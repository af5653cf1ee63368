// Writing archives: the bytes are checked field by field, then read back.

#include <fcntl.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PackagingTestUtil.h"
#include "packaging/Payload.h"
#include "packaging/TZLBArchive.h"

namespace ambrelet {
namespace {

using test::ReadAll;
using test::ScratchDir;
using test::WriteAll;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Unpacks a zlib stream into a buffer of the expected size and flags any zlib error or a length
// that differs, so a member or directory of the wrong size fails the test.
std::string Inflate(const std::string& packed, std::size_t size) {
  std::string out(size, '\0');
  uLongf len = static_cast<uLongf>(size);
  EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())),
            Z_OK);
  EXPECT_EQ(len, size);
  return out;
}

TEST(ArchiveWriter, LayoutAtEveryLevel) {
  ScratchDir dir;
  const std::string text = test::Text(500);
  const std::string noise = test::Noise(5000, 3);
  WriteAll(dir / "in/text.txt", text);
  WriteAll(dir / "in/picture.png", noise);
  WriteAll(dir / "in/empty", "");
  const std::vector<TZLBSource> files = {
      {dir / "in/text.txt", "text.txt", ""},
      {dir / "in/picture.png", "picture.png", "\\Pics\\"},
      {dir / "in/empty", "empty", ""},
  };
  const std::vector<std::string> contents = {text, noise, ""};
  // Levels 0 to 3 are cast straight to TFileCompressionLevel, 0 being fcNone.
  for (int level = 0; level <= 3; ++level) {
    SCOPED_TRACE(level);
    TZLBArchive w;
    w.CompressionLevel = static_cast<TFileCompressionLevel>(level);
    w.CreateArchive(dir / "a.zlb", files);
    const std::string bytes = ReadAll(dir / "a.zlb");
    // Written to memory, the same archive comes out byte for byte.
    std::vector<std::uint8_t> in_memory;
    w.CreateArchiveInMemory(in_memory, files);
    EXPECT_EQ(std::string(in_memory.begin(), in_memory.end()), bytes);

    TZLBTrailer t = DecodeTrailer(reinterpret_cast<const std::uint8_t*>(bytes.data() + bytes.size() - 36));
    // The archive CRC covers every byte before the trailer, directory included.
    EXPECT_EQ(t.ArchiveCRC, test::Crc(bytes.substr(0, bytes.size() - 36)));
    EXPECT_EQ(t.EntryCount, 3u);
    EXPECT_EQ(t.FormatMark, 1u);
    // The directory ends right where the trailer begins.
    EXPECT_EQ(t.DirectoryOffset + t.DirectoryPackedSize, bytes.size() - 36);
    // Trailer bytes 21 to 35 are written as zeros.
    for (std::size_t k = 21; k < 36; ++k) EXPECT_EQ(bytes[bytes.size() - 36 + k], 0);
    // fcNone keeps the directory plain; every other level compresses it.
    EXPECT_EQ(t.DirectoryCompressed, level == 0 ? 0 : 1);
    std::string directory = bytes.substr(t.DirectoryOffset, t.DirectoryPackedSize);
    // Inflated to exactly three records' worth; Inflate fails the test if it comes out any other
    // size.
    if (t.DirectoryCompressed) directory = Inflate(directory, 3 * kZLBRecordSize);
    ASSERT_EQ(directory.size(), 3 * kZLBRecordSize);

    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < 3; ++i) {
      const auto* rec = reinterpret_cast<const std::uint8_t*>(directory.data() + i * kZLBRecordSize);
      TZLBFileEntry e = DecodeEntry(rec);
      EXPECT_EQ(e.FileName, files[i].FileName);
      EXPECT_EQ(e.Path, files[i].Path);
      EXPECT_EQ(e.Size, contents[i].size());
      EXPECT_EQ(e.CRC, test::Crc(contents[i]));
      EXPECT_EQ(e.Offset, offset);  // back to back, no gaps
      offset += e.PackedSize;
      // Only the text shrinks; the noise and the empty file are stored.
      bool compressed = level > 0 && i == 0;
      EXPECT_EQ(e.Stored, compressed ? 0 : 1);
      EXPECT_EQ(e.Level, compressed ? level : 0);
      const std::string data = bytes.substr(e.Offset, e.PackedSize);
      EXPECT_EQ(compressed ? Inflate(data, e.Size) : data, contents[i]);
      // Bytes 530 and 531 of each record are written as zeros.
      for (std::size_t k = 530; k < 532; ++k) EXPECT_EQ(rec[k], 0);
      // Byte 0 holds the name's length and the rest of the 256-byte name field is zero: for
      // text.txt, bytes 9 to 255.
      for (std::size_t k = 1 + e.FileName.size(); k < 256; ++k) EXPECT_EQ(rec[k], 0);
    }
    // Member data runs up to where the directory starts.
    EXPECT_EQ(offset, t.DirectoryOffset);

    TZLBArchive r;
    r.CheckCRC = true;
    r.ExtractWithPath = true;
    r.OpenArchive(dir / "a.zlb");
    // TestArchive with CheckCRC on passes at every level.
    r.TestArchive();
    r.ExtractArchive(dir / ("out" + std::to_string(level)));
    EXPECT_EQ(ReadAll(dir / ("out" + std::to_string(level) + "/Pics/picture.png")), noise);
  }
}

TEST(ArchiveWriter, NamesGoToDiskAsWindows1252) {
  ScratchDir dir;
  WriteAll(dir / "f", "x");
  TZLBArchive w;
  // The name is given as UTF-8 and has nine characters, two of them multi-byte.
  w.CreateArchive(dir / "a.zlb", {{dir / "f", "Men\xC3\xBC\xE2\x82\xAC.txt", "Gr\xC3\xBC\xC3\x9F" "e"}});
  TZLBArchive r;
  r.OpenArchive(dir / "a.zlb");
  TZLBFileEntry e;
  r.GetFileEntry(0, e);
  EXPECT_EQ(e.FileName, "Men\xC3\xBC\xE2\x82\xAC.txt");
  std::uint8_t rec[kZLBRecordSize];
  // Encoding the entry that was read back shows the on-disk form: one byte per character, hence a
  // length of 9, with the two multi-byte characters each stored as the single byte at 4 and at 5.
  EncodeEntry(e, rec);
  EXPECT_EQ(rec[0], 9);
  EXPECT_EQ(rec[4], 0xFC);
  EXPECT_EQ(rec[5], 0x80);
}

TEST(ArchiveWriter, RefusesNamesItCannotStoreAndLeavesNoFile) {
  ScratchDir dir;
  WriteAll(dir / "f", "x");
  struct Case {
    std::string name;
    std::string path;
    std::string message;
  };
  // Each case pairs a refused name or path with a phrase its error must contain: characters the
  // name's encoding cannot hold, more than 255 bytes, or a slash in the name.
  const Case cases[] = {
      {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "", "cannot hold"},
      {std::string(256, 'a'), "", "longer than 255"},
      {"a/b", "", "cannot be stored"},
      {"ok", std::string(300, 'p'), "longer than 255"},
  };
  for (const auto& c : cases) {
    TZLBArchive w;
    try {
      w.CreateArchive(dir / "a.zlb", {{dir / "f", c.name, c.path}});
      ADD_FAILURE() << "no error for " << c.name;
    } catch (const ArchiveError& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.message));
    }
    // No partial archive is left after a refusal: the folder still holds only the source file.
    EXPECT_EQ(test::Tree(dir.path()), std::vector<std::string>{"f"});
  }
  TZLBArchive w;
  // A missing source file is refused the same way.
  EXPECT_THROW(w.CreateArchive(dir / "a.zlb", {{dir / "missing", "m", ""}}), ArchiveError);
  EXPECT_EQ(test::Tree(dir.path()), std::vector<std::string>{"f"});
}

TEST(ArchiveWriter, FolderTreesBecomeNestedArchivesAndUnpackBack) {
  ScratchDir dir;
  WriteAll(dir / "Additional/top.txt", "top");
  WriteAll(dir / "Additional/Docs/index.htm", "<p>Docs</p>");
  WriteAll(dir / "Additional/Docs/Manual/readme.txt", "Read me first.");
  mkdir((dir / "out").c_str(), 0755);
  ScratchDir temp;
  // Points the temporary folder at a scratch folder so leftovers from building nested archives can
  // be seen, and unsets it right after.
  setenv("TMPDIR", temp.path().c_str(), 1);
  TZLBArchive w;
  // Docs is a folder, so it goes in as a nested archive named Docs.x; top.txt goes in as a plain
  // member.
  CreateTreeArchive(w, dir / "out/Additional.x", {dir / "Additional/Docs", dir / "Additional/top.txt"});
  unsetenv("TMPDIR");
  // The nested archives were built in the temporary folder and are gone.
  EXPECT_THAT(test::Tree(temp.path()), ElementsAre());

  TZLBArchive r;
  r.OpenArchive(dir / "out/Additional.x");
  std::vector<std::string> names;
  for (int i = 0; i < r.FileCount(); ++i) {
    TZLBFileEntry e;
    r.GetFileEntry(i, e);
    names.push_back(e.FileName);
  }
  EXPECT_THAT(names, ElementsAre("Docs.x", "top.txt"));
  r.CloseArchive();

  // Unpacks into a folder named after the archive without .x, and the nested Docs.x likewise; the
  // tree below shows the .x files themselves are gone.
  UnpackNested(dir / "out/Additional.x");
  EXPECT_THAT(test::Tree(dir / "out"),
              ElementsAre("Additional/", "Additional/Docs/", "Additional/Docs/Manual/",
                          "Additional/Docs/Manual/readme.txt", "Additional/Docs/index.htm", "Additional/top.txt"));
  EXPECT_EQ(ReadAll(dir / "out/Additional/Docs/Manual/readme.txt"), "Read me first.");
}

TEST(ArchiveWriter, DuplicateMemberNamesAreRefused) {
  ScratchDir dir;
  WriteAll(dir / "a/Docs.x", "file");
  WriteAll(dir / "b/Docs/x.txt", "x");
  TZLBArchive w;
  // The file Docs.x and the folder Docs would both become the member Docs.x.
  EXPECT_THROW(CreateTreeArchive(w, dir / "o.x", {dir / "a/Docs.x", dir / "b/Docs"}), ArchiveError);
  // The refusal comes before the output file exists.
  EXPECT_FALSE(test::Exists(dir / "o.x"));
}

TEST(ArchiveWriter, TempArchiveNamesAreNewFilesInTheTemporaryFolder) {
  ScratchDir dir;
  setenv("TMPDIR", dir.path().c_str(), 1);
  TZLBArchive w;
  std::string a, b;
  w.GetTempArchiveName(a);
  w.GetTempArchiveName(b);
  unsetenv("TMPDIR");
  // Each call makes a new empty file under TMPDIR whose name starts with ZLB.
  EXPECT_NE(a, b);
  EXPECT_EQ(a.rfind(dir / "ZLB", 0), 0u);
  EXPECT_TRUE(test::Exists(a));
  EXPECT_EQ(ReadAll(a), "");
}

}  // namespace
}  // namespace ambrelet
