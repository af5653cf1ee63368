// Reading a command-line text: arguments and addresses.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/ProgramText.h"

namespace ambrelet {
namespace {

// SplitArguments splits on blanks and tabs; double quotes group text and join with text next to
// them, an unclosed quote runs to the end, and backslashes and single quotes are ordinary
// characters.
TEST(SplitArguments, BlanksSeparateDoubleQuotesGroup) {
  struct Case {
    const char* text;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"a  b\tc", {"a", "b", "c"}},
      {"\"a b\" c", {"a b", "c"}},
      {"x\"a b\"y", {"xa by"}},
      {"\"\"", {""}},
      {"a \"\" b", {"a", "", "b"}},
      {"\"unclosed quote", {"unclosed quote"}},
      {"C:\\dir\\file.txt", {"C:\\dir\\file.txt"}},
      {"'single quotes' stay", {"'single", "quotes'", "stay"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitArguments(c.text), c.args) << c.text;
}

TEST(ProgramText, ASchemeNeedsTwoCharactersSoADriveIsAFile) {
  struct Case {
    const char* text;
    bool scheme;
    bool address;
  };
  const Case cases[] = {
      {"http://example.com", true, true},   {"mailto:a@b.c", true, true},
      {"svn+ssh://host", true, true},       {"C:\\dir\\file.txt", false, false},
      {"1a:rest", false, false},            {"www.example.com", false, true},
      {"notes.txt", false, false},          {"a b:c", false, false},
      {"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasScheme(c.text), c.scheme) << c.text;
    EXPECT_EQ(IsAddress(c.text), c.address) << c.text;
  }
}

}  // namespace
}  // namespace ambrelet
