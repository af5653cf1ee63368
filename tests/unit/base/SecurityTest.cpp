// Names a page or its server gives a download, and the permission list an
// author writes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/DownloadName.h"
#include "base/PagePermissions.h"

namespace ambrelet {
namespace {

// SafeDownloadName keeps only the last component after either kind of slash and drops control
// characters. It also strips leading dots and blanks and trailing ones. When nothing is left, or
// only "..", the name becomes "download".
TEST(SafeDownloadName, NeverLeavesItsFolder) {
  const struct {
    const char* suggested;
    const char* name;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../x", "x"},
      {"sub/dir/evil.sh", "evil.sh"},
      {"..\\..\\win.exe", "win.exe"},
      {"/etc/passwd", "passwd"},
      {"..", "download"},
      {"a/..", "download"},
      {".bashrc", "bashrc"},
      {"  . hidden", "hidden"},
      {"line\nbreak\t.txt", "linebreak.txt"},
      {"", "download"},
      {"/", "download"},
      {"trailing. . ", "trailing"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeDownloadName(c.suggested), c.name) << c.suggested;
  // A 304-character name is cut to 200 characters, keeping the extension: 196 letters then ".zip".
  EXPECT_EQ(SafeDownloadName(std::string(300, 'a') + ".zip").size(), 200u);
  EXPECT_EQ(SafeDownloadName(std::string(300, 'a') + ".zip").substr(196), ".zip");
}

// FreeDownloadPath tries the name itself, then numbers from (2) up placed before the extension. A
// name with no dot, or one starting with its only dot, gets the number at the end. A trailing
// slash on the folder is not doubled.
TEST(FreeDownloadPath, NumbersATakenNameBeforeItsExtension) {
  std::set<std::string> taken = {"/d/a.txt", "/d/a (2).txt", "/d/noext", "/d/.x"};
  auto exists = [&](const std::string& p) { return taken.count(p) > 0; };
  EXPECT_EQ(FreeDownloadPath("/d", "b.txt", exists), "/d/b.txt");
  EXPECT_EQ(FreeDownloadPath("/d/", "a.txt", exists), "/d/a (3).txt");
  EXPECT_EQ(FreeDownloadPath("/d", "noext", exists), "/d/noext (2)");
  EXPECT_EQ(FreeDownloadPath("/d", ".x", exists), "/d/.x (2)");
}

TEST(ParsePermissions, NamesIgnoringCaseAndTheUnknownOnesApart) {
  // Names are split on commas and blanks with empty pieces skipped, and matched ignoring case.
  // Names not recognised go to unknown rather than failing the parse.
  ParsedPermissions p = ParsePermissions(" Geolocation,camera  microphone,,notifications clipboard-read "
                                         "pointer-lock fullscreen persistent-storage webcam");
  unsigned all = 0;
  for (PagePermission one : AllPermissions()) all |= one;
  EXPECT_EQ(p.allowed, all);
  EXPECT_EQ(p.unknown, std::vector<std::string>{"webcam"});
  EXPECT_EQ(ParsePermissions("").allowed, 0u);
  EXPECT_EQ(ParsePermissions("camera").allowed, unsigned{kPermitCamera});
  // Every permission name parses back to exactly its own bit.
  for (PagePermission one : AllPermissions()) EXPECT_EQ(ParsePermissions(PermissionName(one)).allowed, unsigned{one});
}

}  // namespace
}  // namespace ambrelet
