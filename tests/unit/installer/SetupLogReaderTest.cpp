// Reading setup.log: the lines Setup writes, and refusing anything else
// with the file and line named.

#include <gtest/gtest.h>

#include "installer/SetupLog.h"
#include "installer/SetupLogReader.h"
#include "base/Errors.h"

namespace ambrelet {
namespace {

using Kind = SetupLogEntry::Kind;

TEST(SetupLogReader, ReadsWindows1252LinesWithCrLfNewestFirst) {
  // There is no byte order mark, so the bytes are read as Windows-1252: \xFC\xDF come back as the
  // UTF-8 letters the expectations below show.
  const SetupLog log = ParseSetupLog(
      "SetupLOG\r\nNAME=Gr\xFC\xDF" "e\r\nKEY=Gr\xFC\xDF" "e\r\nLINK=/d/Gr\xFC\xDF" "e.desktop\r\n"
      "COPYFILE=/o/b\r\nDIRECTORY=/o\r\n",
      "setup.log");
  EXPECT_EQ(log.name, "Grüße");
  EXPECT_EQ(log.key, "Grüße");
  // Only lines after KEY= become entries, so SetupLOG, NAME= and KEY= leave three of the six
  // lines.
  ASSERT_EQ(log.entries.size(), 3u);
  // Entries keep file order, which is already newest first, so the LINK written first is
  // entries[0].
  EXPECT_EQ(log.entries[0].kind, Kind::Link);
  EXPECT_EQ(log.entries[0].path, "/d/Grüße.desktop");
  EXPECT_EQ(log.entries[0].line, 4);
  EXPECT_EQ(log.entries[1].kind, Kind::CopyFile);
  EXPECT_EQ(log.entries[2].kind, Kind::Directory);
  EXPECT_EQ(log.entries[2].path, "/o");
}

// Every path Linux allows survives the log: a name Windows-1252 lacks
// switches the whole log to the marked UTF-8 form; one it holds keeps the
// old bytes, so older readers still read it.
TEST(SetupLogReader, ReadsBackEveryPathTheLogBookWrites) {
  const std::string home = "/home/\xD0\x9F\xD0\xBE\xD0\xBB\xD1\x8C\xD0\xB7";  // Cyrillic
  // Covers a character Windows-1252 lacks, literal '%' signs (one already followed by two hex
  // digits), CR and LF inside a name, bytes that are not valid UTF-8 and a name Windows-1252
  // holds.
  const std::string paths[] = {home + "/opt/\xE6\xBC\xA2 App", "/o/100%25 sure%", "/o/line\nbreak\rx",
                               std::string("/o/not utf8 \xFF\xC3"), "/o/Gr\xC3\xBC\xC3\x9F" "e"};
  TSetupLogBook book;
  book.KeyName = book.AppName = "\xD0\x94\xD0\xB5\xD0\xBC\xD0\xBE";
  for (const auto& p : paths) book.LogCopiedFile(p);
  const std::string bytes = book.Bytes();
  // At least one name here cannot be written in Windows-1252, so Bytes() must start with the byte
  // order mark before SetupLOG. rfind(x, 0) == 0 is a starts-with test.
  EXPECT_EQ(bytes.rfind("\xEF\xBB\xBFSetupLOG\r\n", 0), 0u);
  const SetupLog log = ParseSetupLog(bytes, "setup.log");
  EXPECT_EQ(log.key, book.KeyName);
  EXPECT_EQ(log.name, book.AppName);
  ASSERT_EQ(log.entries.size(), std::size(paths));
  // The book writes newest first, so the last LogCopiedFile call comes back as entries[0]. With
  // five paths, entries[i] matches paths[4 - i].
  for (std::size_t i = 0; i < std::size(paths); ++i) EXPECT_EQ(log.entries[i].path, paths[std::size(paths) - 1 - i]);

  TSetupLogBook plain;
  plain.KeyName = plain.AppName = "Gr\xC3\xBC\xC3\x9F" "e";
  plain.LogDirectory("/o/100% sure");
  // Everything fits Windows-1252, so no mark is written, the UTF-8 name is stored as its single
  // Windows-1252 bytes and '%' is written as itself.
  EXPECT_EQ(plain.Bytes(), "SetupLOG\r\nNAME=Gr\xFC\xDF" "e\r\nKEY=Gr\xFC\xDF" "e\r\nDIRECTORY=/o/100% sure\r\n");
  // In the unmarked form the reader also takes '%' as itself, so "100% sure" survives unchanged.
  EXPECT_EQ(ParseSetupLog(plain.Bytes(), "setup.log").entries.at(0).path, "/o/100% sure");
}

TEST(SetupLogReader, RefusesWhatIsNotAnInstallLogNamingTheLine) {
  // A char array, not a literal passed to std::string, keeps the zero byte inside the path. sizeof
  // - 1 drops only the terminating zero.
  static const char kZeroByteLog[] = "SetupLOG\r\nKEY=a\r\nCOPYFILE=/x\0/../y\r\n";
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"", "setup.log:1: not an install log"},
      {"setuplog\r\nKEY=a\r\n", "setup.log:1: not an install log"},
      {"\xEF\xBB\xBFsetuplog\r\nKEY=a\r\n", "setup.log:1: not an install log"},
      {"\xEF\xBB\xBFSetupLOG\r\nKEY=a\r\nCOPYFILE=/x%G0\r\n", "setup.log:3: a '%' that starts no %XX pair"},
      {"\xEF\xBB\xBFSetupLOG\r\nKEY=a\r\nCOPYFILE=/x%2\r\n", "setup.log:3: a '%' that starts no %XX pair"},
      {"\xEF\xBB\xBFSetupLOG\r\nKEY=a\r\nCOPYFILE=/x%00/../y\r\n", "setup.log:3: a line with a zero byte"},
      {"SetupLOG\r\nNAME=a\r\nCOPYFILE=/x\r\n", "setup.log: the install log has no KEY= line"},
      {"SetupLOG\r\nKEY=\r\n", "setup.log:2: the KEY= line names no uninstall entry"},
      {"SetupLOG\r\nKEY=a\r\nKEY=b\r\n", "setup.log:3: a second KEY= line"},
      {"SetupLOG\r\nKEY=a\r\nLINK=/x\r\nDELETE=/home\r\n", "setup.log:4: not an install log line: \"DELETE=/home\""},
      {"SetupLOG\r\nKEY=a\r\ncopyfile=/x\r\n", "setup.log:3: not an install log line"},
      {"SetupLOG\r\nKEY=a\r\nCOPYFILE=\r\n", "setup.log:3: the COPYFILE= line names no path"},
      {std::string(kZeroByteLog, sizeof kZeroByteLog - 1), "setup.log:3: a line with a zero byte"},
  };
  for (const Case& c : cases) {
    try {
      ParseSetupLog(c.bytes, "setup.log");
      // Reaching this line means the bytes were accepted, which fails the case.
      ADD_FAILURE() << "accepted: " << c.bytes;
    } catch (const Error& e) {
      // The expected message only has to begin the error text, so anything after it (such as the
      // quoted line) is not compared.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace ambrelet
