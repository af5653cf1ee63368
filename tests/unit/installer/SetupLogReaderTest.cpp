// Reading setup.log: the lines Setup writes, and refusing anything else
// with the file and line named.

#include <gtest/gtest.h>

#include "installer/SetupLogReader.h"
#include "base/Errors.h"

namespace ambrelet {
namespace {

using Kind = SetupLogEntry::Kind;

TEST(SetupLogReader, ReadsWindows1252LinesWithCrLfNewestFirst) {
  const SetupLog log = ParseSetupLog(
      "SetupLOG\r\nNAME=Gr\xFC\xDF" "e\r\nKEY=Gr\xFC\xDF" "e\r\nLINK=/d/Gr\xFC\xDF" "e.desktop\r\n"
      "COPYFILE=/o/b\r\nDIRECTORY=/o\r\n",
      "setup.log");
  EXPECT_EQ(log.name, "Grüße");
  EXPECT_EQ(log.key, "Grüße");
  ASSERT_EQ(log.entries.size(), 3u);
  EXPECT_EQ(log.entries[0].kind, Kind::Link);
  EXPECT_EQ(log.entries[0].path, "/d/Grüße.desktop");
  EXPECT_EQ(log.entries[0].line, 4);
  EXPECT_EQ(log.entries[1].kind, Kind::CopyFile);
  EXPECT_EQ(log.entries[2].kind, Kind::Directory);
  EXPECT_EQ(log.entries[2].path, "/o");
}

TEST(SetupLogReader, RefusesWhatIsNotAnInstallLogNamingTheLine) {
  static const char kZeroByteLog[] = "SetupLOG\r\nKEY=a\r\nCOPYFILE=/x\0/../y\r\n";
  struct Case {
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"", "setup.log:1: not an install log"},
      {"setuplog\r\nKEY=a\r\n", "setup.log:1: not an install log"},
      {"\xEF\xBB\xBFSetupLOG\r\nKEY=a\r\n", "setup.log:1: not an install log"},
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
      ADD_FAILURE() << "accepted: " << c.bytes;
    } catch (const Error& e) {
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
  }
}

}  // namespace
}  // namespace ambrelet
