#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "project/ProjectCheck.h"

namespace ambrelet {
namespace {

TEST(ResolveProjectPath, BackslashesAndCasePerComponent) {
  test::TempFolder folder;
  folder.Write("Graphics/Skin.bmp", "x");
  folder.Write("Graphics/Buttons/Back Über.bmp", "x");
  folder.Write("graphics2/skin.bmp", "x");
  struct Case {
    const char* name;
    const char* found;  // below the folder; "" for none
  };
  const Case cases[] = {
      {"Graphics\\Skin.bmp", "Graphics/Skin.bmp"},
      {"graphics\\SKIN.BMP", "Graphics/Skin.bmp"},
      {"GRAPHICS/buttons\\back über.bmp", "Graphics/Buttons/Back Über.bmp"},
      {".\\Graphics\\skin.bmp", "Graphics/Skin.bmp"},
      {"Graphics2\\Skin.bmp", "graphics2/skin.bmp"},
      {"Graphics\\missing.bmp", ""},
      {"Skin.bmp", ""},
      {"C:\\App\\Graphics\\Skin.bmp", ""},  // another machine's drive
      {"", ""},
  };
  for (const auto& c : cases) {
    const std::string got = ResolveProjectPath(folder.Path(), c.name);
    if (*c.found == '\0') {
      EXPECT_EQ(got, "") << c.name;
    } else {
      EXPECT_TRUE(std::filesystem::equivalent(got, folder.File(c.found))) << c.name << " -> " << got;
    }
  }
  // Absolute names are taken as they are, still ignoring case below the root.
  EXPECT_FALSE(ResolveProjectPath("", folder.File("GRAPHICS/skin.bmp")).empty());
}

TEST(CheckProjectLines, SummaryFollowsTheLoadersGrammar) {
  const Lines lines = {"h", "r",
                       "Object=Web", "Object=Hooks", "Hook=a", "end", "Source=URL", "end", "end",
                       "Startpage=x", "end",
                       "Object=Button", "Name=B", "Object=Action", "Command=Exit", "end", "end",
                       "Object=Web", "Object=Behaviour", "ActionList=L", "x", "Object=Action", "end",
                       "end", "end", "end",
                       "Object=State", "Name=S", "Object=Button", "Name=B", "Top=1", "end", "endState"};
  const ProjectCheckResult r = CheckProjectLines(lines, "");
  ASSERT_EQ(r.objects.size(), 2u);  // both Web blocks add to one entry
  EXPECT_EQ(r.objects[0].kind, "Web");
  ASSERT_EQ(r.objects[0].scans.size(), 1u);
  EXPECT_EQ(r.objects[0].scans[0].source, "URL");  // the scan took the "end" as its header
  ASSERT_EQ(r.objects[0].lists.size(), 1u);
  EXPECT_EQ(r.objects[0].lists[0].actions, 1);
  EXPECT_EQ(r.objects[1].name, "B");
  EXPECT_EQ(r.objects[1].detail, "Exit");
  ASSERT_EQ(r.states.size(), 1u);
  EXPECT_EQ(r.states[0].blocks, std::vector<std::string>{"Button B"});
  EXPECT_TRUE(r.warnings.empty()) << r.warnings[0].line << ": " << r.warnings[0].message;
}

TEST(CheckProjectLines, TrustedOriginsWarnAboutHttpAndWhatIsNoOrigin) {
  const Lines lines = {"h", "r", "Object=Web",
                       "TrustedOrigins=https://a.example, https://b.example:8443/ http://c.example",
                       "TrustedOrigins=ftp://d.example https://e.example/page.htm", "end",
                       "Object=State", "Name=S", "Object=Web", "TrustedOrigins=https://f.example", "end", "endState"};
  const ProjectCheckResult r = CheckProjectLines(lines, "");
  std::vector<std::string> warnings;
  for (const auto& w : r.warnings) warnings.push_back(std::to_string(w.line) + " " + w.message);
  ASSERT_EQ(warnings.size(), 4u) << ::testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0].rfind("4 the trusted origin \"http://c.example\" uses http:", 0), 0u) << warnings[0];
  EXPECT_EQ(warnings[1].rfind("5 the trusted origin \"ftp://d.example\" is not an http or https origin", 0), 0u)
      << warnings[1];
  EXPECT_EQ(warnings[2].rfind("5 the trusted origin \"https://e.example/page.htm\" has a path", 0), 0u) << warnings[2];
  EXPECT_EQ(warnings[3].rfind("10 TrustedOrigins in a state is ignored", 0), 0u) << warnings[3];
}

TEST(CheckProjectLines, SecurityKeysKnowTheirValuesAndStayOutOfStates) {
  const Lines lines = {"h", "r", "Object=Web", "Permissions=geolocation, camera webcam", "Sandbox=Required",
                       "Sandbox=off", "end", "Object=State", "Name=S", "Object=Web", "Permissions=camera",
                       "Sandbox=Required", "end", "endState"};
  const ProjectCheckResult r = CheckProjectLines(lines, "");
  std::vector<std::string> warnings;
  for (const auto& w : r.warnings) warnings.push_back(std::to_string(w.line) + " " + w.message);
  ASSERT_EQ(warnings.size(), 4u) << ::testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0].rfind("4 the permission \"webcam\" is not known", 0), 0u) << warnings[0];
  EXPECT_EQ(warnings[1].rfind("6 Sandbox=off is not known", 0), 0u) << warnings[1];
  EXPECT_EQ(warnings[2].rfind("11 Permissions in a state is ignored", 0), 0u) << warnings[2];
  EXPECT_EQ(warnings[3].rfind("12 Sandbox in a state is ignored", 0), 0u) << warnings[3];
}

}  // namespace
}  // namespace ambrelet
