/*
 * These tests cover the path resolver and the line checker. ResolveProjectPath turns a stored file
 * name, with backslashes and any letter case, into an existing file below a folder, or into an
 * empty string. CheckProjectLines reads project lines without building objects. It returns a
 * summary of objects, states, scans and lists, plus warnings tagged with line numbers. The
 * warnings cover repeated names, start page origins built from variables, trusted origin values,
 * permission and sandbox values, and security keys placed inside states.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "ProjectTestSupport.h"
#include "project/ProjectCheck.h"

namespace ambrelet {
namespace {

// Each component is matched whole, ignoring case, and a leading ".\" is skipped. "Graphics2"
// therefore finds "graphics2" and not "Graphics". A bare "Skin.bmp" is not looked up in
// subfolders.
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
      // equivalent compares the files themselves, not the spelling of the returned path.
      EXPECT_TRUE(std::filesystem::equivalent(got, folder.File(c.found))) << c.name << " -> " << got;
    }
  }
  // Absolute names are taken as they are, still ignoring case below the root.
  EXPECT_FALSE(ResolveProjectPath("", folder.File("GRAPHICS/skin.bmp")).empty());
}

TEST(CheckProjectLines, ManyNamesAreCheckedInLinearTime) {
  // 100,000 labels, each name compared with every earlier one, took over a
  // minute; an index takes well under a second. The bound leaves room for
  // a loaded machine. Duplicates are still found, in any case.
  constexpr int kLabels = 100000;
  Lines lines = {"Vellumkite=V3.0", "r"};
  for (int i = 0; i < kLabels; ++i) {
    for (const std::string& line : {std::string("Object=Label"), "Name=Label" + std::to_string(i), std::string("end")}) {
      lines.push_back(line);
    }
  }
  lines.insert(lines.end(), {"Object=Label", "Name=LABEL7", "end", "Object=State", "Name=Big", "endState",
                             "Object=State", "Name=big", "endState"});
  const auto start = std::chrono::steady_clock::now();
  const ProjectCheckResult r = CheckProjectLines(lines, "");
  const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The bound is far above the indexed time yet well below the quadratic one.
  EXPECT_LT(seconds, 20.0);
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[0].message,
            "the Label name \"LABEL7\" is already taken at line 25; every lookup finds the first one");
  EXPECT_NE(r.warnings[1].message.find("the state name \"big\" is already taken"), std::string::npos);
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
  // The Web entry comes first and button "B" second. The state's block is not counted as an
  // object.
  ASSERT_EQ(r.objects.size(), 2u);  // both Web blocks add to one entry
  EXPECT_EQ(r.objects[0].kind, "Web");
  ASSERT_EQ(r.objects[0].scans.size(), 1u);
  // The header skip means the "end" after Hook=a is the scan's header. "Source=URL" is then its
  // key and the next "end" closes it.
  EXPECT_EQ(r.objects[0].scans[0].source, "URL");  // the scan took the "end" as its header
  ASSERT_EQ(r.objects[0].lists.size(), 1u);
  EXPECT_EQ(r.objects[0].lists[0].actions, 1);
  EXPECT_EQ(r.objects[1].name, "B");
  EXPECT_EQ(r.objects[1].detail, "Exit");
  ASSERT_EQ(r.states.size(), 1u);
  // State blocks are listed as kind and name. Reusing "B" inside the state raises no warning, as
  // the empty warnings check confirms.
  EXPECT_EQ(r.states[0].blocks, std::vector<std::string>{"Button B"});
  // The streamed detail is built only when the expectation fails, which means there is a first
  // warning to read.
  EXPECT_TRUE(r.warnings.empty()) << r.warnings[0].line << ": " << r.warnings[0].message;
}

TEST(CheckProjectLines, AStartPageOriginFromAPageAddressIsWarnedAbout) {
  const Lines lines{"Vellumkite=V3.0", "x", "Object=Web", "Startpage=<_Main Web.url_>/index.htm", "end",
                    "Object=Toolweb", "Name=Side", "Startpage=https://<_Address.text_>:8080/x", "end",
                    "Object=Toolweb", "Name=Fine", "Startpage=https://<_Host_>/page?u=<_Main Web.url_>", "end"};
  const auto result = CheckProjectLines(lines, "");
  std::vector<std::string> warnings;
  for (const auto& w : result.warnings) {
    if (w.message.find("start page's origin") != std::string::npos) warnings.push_back(std::to_string(w.line));
  }
  EXPECT_EQ(warnings, (std::vector<std::string>{"4", "8"}));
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
  // rfind with position 0 checks that the warning starts with the given line number and text.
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
  // Inside the state, Permissions and Sandbox are each reported as ignored, even though "camera"
  // and "Required" are values the checker accepts outside a state.
  ASSERT_EQ(warnings.size(), 4u) << ::testing::PrintToString(warnings);
  EXPECT_EQ(warnings[0].rfind("4 the permission \"webcam\" is not known", 0), 0u) << warnings[0];
  EXPECT_EQ(warnings[1].rfind("6 Sandbox=off is not known", 0), 0u) << warnings[1];
  EXPECT_EQ(warnings[2].rfind("11 Permissions in a state is ignored", 0), 0u) << warnings[2];
  EXPECT_EQ(warnings[3].rfind("12 Sandbox in a state is ignored", 0), 0u) << warnings[3];
}

}  // namespace
}  // namespace ambrelet
