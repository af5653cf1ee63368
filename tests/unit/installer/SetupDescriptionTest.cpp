// Reading Setup.ini: the block grammar, the keys and their failures.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "installer/SetupDescription.h"
#include "base/Errors.h"
#include "support/TempFolder.h"

namespace ambrelet {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Read puts a header line in front, so body line k is file line k+1. Relative image names are
// joined to the folder "/w/", and errors name "Setup.ini".
SetupDescription Read(Lines body) {
  body.insert(body.begin(), "Vellumkite V3.0 Setup.ini");
  return ReadSetupDescription(body, "/w/", "Setup.ini");
}

// Only Error is caught. "(no error)" marks a body that read without failing.
std::string ErrorOf(Lines body) {
  try {
    Read(std::move(body));
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

// Fontcolor -2147483640 is kept as its 32-bit unsigned pattern: 2^32 - 2147483640 = 2147483656 =
// 0x80000008.
TEST(SetupDescription, ReadsEveryKeyOfTheSetupBlock) {
  auto d = Read({"Object=Setup", "TargetFile=Demo", "Addfile=Demo", "Addfile=Graphics\\a.bmp",
                 "AmbreletTitle=Demo App", "Language=German", "Licence=Licence.txt", "Destination=Demo",
                 "Folder=Demo Group", "ReadMe=ReadMe.txt", "LaunchProg=1", "DesktopIcon=1", "TextBoxColor=16777215",
                 "Fontname=Sans", "Fontcolor=-2147483640", "Fontheight=-13", "Fontstyle=Italic", "Encrypted=1",
                 "AlphaColor=5", "Fontname=Serif", "end"});
  EXPECT_EQ(d.TargetFile, "Demo");
  EXPECT_THAT(d.Addfile, ElementsAre("Demo", "Graphics\\a.bmp"));
  EXPECT_EQ(d.AmbreletTitle, "Demo App");
  EXPECT_EQ(d.Language, "German");
  EXPECT_TRUE(d.HasLicence());
  EXPECT_TRUE(d.HasReadMe());
  EXPECT_TRUE(d.LaunchProg);
  EXPECT_TRUE(d.DesktopIcon);
  EXPECT_TRUE(d.Encrypted);
  EXPECT_EQ(d.TextBoxColor, 16777215u);
  EXPECT_EQ(d.Font.name, "Serif");  // a key given twice keeps its last value
  EXPECT_EQ(d.Font.colour, 0x80000008u);
  EXPECT_EQ(d.Font.height, -13);
  EXPECT_EQ(d.Font.styles, unsigned{kFontItalic});
}

TEST(SetupDescription, FontstyleClearsThenSetsAtMostOneStyle) {
  EXPECT_EQ(Read({"Object=Setup", "Fontstyle=Bold", "end"}).Font.styles, unsigned{kFontBold});
  // Each Fontstyle line clears the styles first. "Bold,Italic" matches no single style, so the
  // earlier Bold is lost and nothing is set. Matching is case-sensitive, so "bold" sets nothing
  // either.
  EXPECT_EQ(Read({"Object=Setup", "Fontstyle=Bold", "Fontstyle=Bold,Italic", "end"}).Font.styles, 0u);
  EXPECT_EQ(Read({"Object=Setup", "Fontstyle=bold", "end"}).Font.styles, 0u);
}

TEST(SetupDescription, KeysAndFlagsAreExact) {
  // Key names are case-sensitive, so fontname is ignored. Only "1" turns a flag on. A Licence of
  // blanks counts as none.
  auto d = Read({"Object=Setup", "fontname=Sans", "LaunchProg=yes", "DesktopIcon=true", "Licence=   ", "end"});
  EXPECT_EQ(d.Font.name, "");
  EXPECT_FALSE(d.LaunchProg);
  EXPECT_FALSE(d.DesktopIcon);
  EXPECT_FALSE(d.HasLicence());
}

// Only the value two lines below Object=Button chooses the role. B1 has Action=Back there. B2 has
// ZOrder=1 there, so Forward keeps its default place (280,368). B3 has Sound=Cancel there, so B3
// becomes Cancel with Left 7 and the default Top 368. Points are {Left, Top}, and "b\\n.bmp"
// becomes /w/b/n.bmp.
TEST(SetupDescription, ButtonIsChosenByTheLineTwoBelowObject) {
  auto d = Read({"Object=Button", "Name=B1", "Action=Back", "Top=10", "Left=20", "Mask=b\\n.bmp", "Touched=o.bmp",
                 "Pressed=p.bmp", "Disabled=d.bmp", "InvisibleColor=255", "end",
                 // Action one line further down: passed over.
                 "Object=Button", "Name=B2", "ZOrder=1", "Action=Forward", "Top=99", "end",
                 // Whatever the key: the value decides.
                 "Object=Button", "Name=B3", "Sound=Cancel", "Left=7", "end"});
  EXPECT_EQ(d.Buttons[kBackButton].position, (Point{20, 10}));
  EXPECT_EQ(d.Buttons[kBackButton].ImageNormal, "/w/b/n.bmp");
  EXPECT_EQ(d.Buttons[kBackButton].ImageOver, "/w/o.bmp");
  EXPECT_EQ(d.Buttons[kBackButton].ImagePressed, "/w/p.bmp");
  EXPECT_EQ(d.Buttons[kBackButton].ImageDisabled, "/w/d.bmp");
  EXPECT_EQ(d.Buttons[kBackButton].KeyColor, 255u);
  EXPECT_EQ(d.Buttons[kForwardButton].position, (Point{280, 368}));
  EXPECT_EQ(d.Buttons[kCancelButton].position, (Point{7, 368}));
}

TEST(SetupDescription, LaterPanelWinsAndToolwebPlacesThePageArea) {
  // The second panel's bitmap replaces the first, but the first panel's InvisibleColor 1 stays
  // because the second sets none. Toolweb gives {Left, Top, Left+Width, Top+Height} = {5, 6, 305,
  // 206}. The unknown object and the line outside any block change nothing.
  auto d = Read({"Object=Panel", "Bitmap=one.bmp", "InvisibleColor=1", "end", "Object=Panel", "Bitmap=two.bmp",
                 "end", "Object=Toolweb", "Left=5", "Top=6", "Width=300", "Height=200", "end",
                 "Object=Other", "Bitmap=three.bmp", "end", "Bitmap=outside.bmp"});
  EXPECT_EQ(d.PanelBitmap, "/w/two.bmp");
  EXPECT_EQ(d.PanelKeyColor, 1u);
  EXPECT_EQ(d.PageArea, (Rect{5, 6, 305, 206}));
}

TEST(SetupDescription, FailuresNameTheFileAndLine) {
  // Lines count from 1 with the header as line 1.
  EXPECT_THAT(ErrorOf({"Object=Setup", "Fontheight=12px", "end"}), HasSubstr("Setup.ini:3:"));
  EXPECT_THAT(ErrorOf({"Object=Setup", "Fontheight=12px", "end"}), HasSubstr("'12px' is not a valid integer"));
  EXPECT_THAT(ErrorOf({"Object=Toolweb", "Top=", "end"}), HasSubstr("Setup.ini:3:"));
  EXPECT_THAT(ErrorOf({"Object=Setup", "Folder=x", "Object=Panel"}), HasSubstr("Setup.ini:2: the block is not closed"));
  EXPECT_THAT(ErrorOf({"Object=Button", "Name=x"}), HasSubstr("Setup.ini:2: the block is not closed"));
  // A negative AlphaColor is accepted.
  EXPECT_EQ(ErrorOf({"Object=Setup", "AlphaColor=-12", "end"}), "(no error)");
}

TEST(SetupDescription, RefusesNamesThatLeaveTheirFolder) {
  struct Case {
    const char* line;
    bool refused;
  };
  // Refused are absolute paths, a ".." step, a drive letter, a title with a slash, and a title of
  // exactly "..". Two dots inside a name, or dots and spaces in a title, are accepted.
  for (const Case& c : {Case{"Addfile=/etc/passwd", true}, Case{"Addfile=..\\secret", true},
                        Case{"Addfile=Graphics/../../x", true}, Case{"Addfile=C:\\x", true},
                        Case{"Addfile=Graphics\\a..b.bmp", false}, Case{"AmbreletTitle=a/b", true},
                        Case{"AmbreletTitle=..", true}, Case{"AmbreletTitle=Demo 1.0", false}}) {
    SCOPED_TRACE(c.line);
    const std::string error = ErrorOf({"Object=Setup", c.line, "end"});
    if (c.refused) {
      EXPECT_THAT(error, HasSubstr("Setup.ini:3:"));
    } else {
      EXPECT_EQ(error, "(no error)");
    }
  }
}

TEST(SetupDescription, LoadsWindows1252FromDisk) {
  testsupport::TempFolder tmp;
  // The file holds Windows-1252 bytes \xFC and \xDF with \r\n line ends. Loading yields the UTF-8
  // ü and ß.
  const std::string file = tmp.Write("Setup.ini", "header\r\nObject=Setup\r\nAmbreletTitle=Gr\xFC\xDF" "e\r\nend\r\n");
  EXPECT_EQ(LoadSetupDescription(file, tmp.Path()).AmbreletTitle, "Gr\u00fc\u00df" "e");
  // A missing file fails with a message naming that file.
  EXPECT_THAT([&] { LoadSetupDescription(tmp.File("none.ini"), tmp.Path()); },
              ::testing::ThrowsMessage<Error>(HasSubstr("none.ini")));
}

}  // namespace
}  // namespace ambrelet
