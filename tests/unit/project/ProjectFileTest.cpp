#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "ProjectTestSupport.h"
#include "base/Errors.h"
#include "project/ProjectFile.h"

namespace ambrelet {
namespace {

using test::TempFolder;

// CR, LF and CR LF each end a line, a break at the very end adds no empty line, and the first NUL
// ends the text. In "a\r\r\n" the lone CR ends "a" and the CR LF then ends an empty line, which
// gives two lines.
TEST(SplitLines, BreaksAndEndsOfText) {
  struct Case {
    std::string text;
    Lines lines;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"a\n\nb", {"a", "", "b"}},
      {"a\r\r\n", {"a", ""}},       // lone CR, then CR LF
      {"a\n\r", {"a", ""}},         // LF then a lone CR: two breaks
      {"\r\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {std::string("ab\0cd\r\nx", 8), {"ab"}},  // NUL ends the text
      {std::string("\0a", 2), {}},
      {" a \t", {" a \t"}},          // no trimming
  };
  for (const auto& c : cases) {
    // PrintToString shows the control characters and NULs of a failing text escaped.
    EXPECT_EQ(SplitLines(c.text), c.lines) << ::testing::PrintToString(c.text);
  }
}

TEST(Scrambling, KnownShiftsPinTheFormat) {
  // shift = (line mod 11) + (position mod 17), wrapping round in 0x20..0x7E.
  Lines lines = {"Head", "A", "", "", "", "", "", "", "", "", "", "", "~~", "", "", "", "", "",
                 "", "", "", "", "", "", "", "", "", "", "a"};
  ScrambleLines(lines);
  EXPECT_EQ(lines[0], "Head");
  EXPECT_EQ(lines[1], "C");      // 1 + 1
  EXPECT_EQ(lines[12], "!\"");   // 1 + 1 and 1 + 2 past the tilde
  EXPECT_EQ(lines[28], "h");     // 6 + 1
  // Position 16 moves by 1 + 16 = 17, from A to "R". Position 17 gives 17 mod 17 = 0, so that byte
  // moves by 1 only.
  Lines column = {"", "AAAAAAAAAAAAAAAAAA"};  // positions 17 and 18 wrap the column part
  ScrambleLines(column);
  EXPECT_EQ(column[1].substr(15), "RBC");  // 1+16, 1+0, 1+1
}

TEST(Scrambling, RoundTripLeavesHeaderAndOtherBytesAlone) {
  // A fixed seed gives the same lines on every run.
  std::mt19937 random(7);
  Lines lines = {"any header \x81\xFF"};
  for (int l = 0; l < 40; ++l) {
    std::string line;
    const int length = static_cast<int>(random() % 60);
    for (int p = 0; p < length; ++p) {
      // Values 1 to 255 leave out NUL, and CR and LF are replaced, so each line looks like one
      // SplitLines could return.
      char c = static_cast<char>(random() % 255 + 1);
      if (c == '\r' || c == '\n') c = 'x';
      line.push_back(c);
    }
    lines.push_back(line);
  }
  Lines scrambled = lines;
  ScrambleLines(scrambled);
  // With these lines scrambling must change at least one byte; otherwise it did nothing.
  EXPECT_NE(scrambled, lines);
  for (std::size_t l = 0; l < lines.size(); ++l) {
    ASSERT_EQ(scrambled[l].size(), lines[l].size());
    for (std::size_t p = 0; p < lines[l].size(); ++p) {
      const auto c = static_cast<unsigned char>(lines[l][p]);
      const bool printable = c >= 0x20 && c <= 0x7E;
      // The header and every byte outside 0x20..0x7E pass through unchanged. Printable bytes must
      // stay printable, so no shift can produce a line break or a NUL.
      if (l == 0 || !printable) {
        EXPECT_EQ(scrambled[l][p], lines[l][p]) << l << ":" << p;
      }
      if (printable) {
        const auto s = static_cast<unsigned char>(scrambled[l][p]);
        EXPECT_TRUE(s >= 0x20 && s <= 0x7E);
      }
    }
  }
  // Descrambling must restore every line exactly, lengths included.
  DescrambleLines(scrambled);
  EXPECT_EQ(scrambled, lines);

  // A file of only its header has nothing to descramble.
  Lines single = {"only"};
  DescrambleLines(single);
  EXPECT_EQ(single, Lines{"only"});
}

TEST(Windows1252, DecodesEveryByteAndEncodesBack) {
  EXPECT_EQ(DecodeWindows1252("Men\xFC"), "Menü");
  EXPECT_EQ(DecodeWindows1252("\x80\x8A\x9F"), "€ŠŸ");
  // These five bytes have no Windows-1252 character. They decode to the C1 code points of the same
  // value, so every byte decodes to something.
  EXPECT_EQ(DecodeWindows1252("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
  EXPECT_EQ(DecodeWindows1252("\xA0\xFF"), "\u00A0ÿ");

  std::string all;
  // Every byte but NUL, once each.
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  std::string back;
  std::size_t bad = 0;
  // Decoding and encoding back must give the same 255 bytes, so the mapping loses nothing in
  // either direction.
  ASSERT_TRUE(TryEncodeWindows1252(DecodeWindows1252(all), back, bad));
  EXPECT_EQ(back, all);
}

TEST(Windows1252, RefusesWhatDoesNotFit) {
  struct Case {
    std::string utf8;
    std::size_t offset;
  };
  // The offset is the byte in the UTF-8 input where the first character that cannot be stored
  // begins. In "ab→" that is 2, after the two ASCII bytes.
  const Case cases[] = {
      {"ab→", 2},              // U+2192
      {"x\xF0\x9F\x98\x80", 1},  // an emoji
      {"ok\xC3", 2},           // cut sequence
      {"\xC0\xAF", 0},         // overlong slash
      {"\xED\xA0\x80", 0},     // surrogate
  };
  for (const auto& c : cases) {
    std::string out;
    // 99 is no expected offset, so a call that leaves bad unset fails the check.
    std::size_t bad = 99;
    EXPECT_FALSE(TryEncodeWindows1252(c.utf8, out, bad)) << c.utf8;
    EXPECT_EQ(bad, c.offset) << c.utf8;
  }
}

TEST(ProjectBytes, ScrambledFileReadsLikeThePlainOne) {
  const Lines plain = {"Vellumkite=V3.0", "reserved", "Object=GlobalVars", "Menü=Grüße €",
                       "Link=a=b", "end"};
  // The last argument is the file name that errors report.
  const std::string scrambled = EncodeProjectBytes(plain, true, "x");
  // The scrambled output starts with the plain header plus "E", the marker: 16 characters, plus CR
  // LF for 18.
  EXPECT_EQ(scrambled.substr(0, 18), "Vellumkite=V3.0E\r\n");
  EXPECT_EQ(scrambled.find("GlobalVars"), std::string::npos);
  // Only printable ASCII is shifted, so the 0xFC that stores "ü" stays as it is.
  EXPECT_NE(scrambled.find("\xFC"), std::string::npos);  // stored as one byte

  // Reading finds the marker, descrambles the lines after it and keeps the marker in the header.
  Lines read = DecodeProjectBytes(scrambled);
  Lines expected = plain;
  expected[0] = "Vellumkite=V3.0E";
  EXPECT_EQ(read, expected);

  // Writing the read lines plainly turns the marker into the plain header,
  // so the result is not descrambled a second time.
  EXPECT_EQ(DecodeProjectBytes(EncodeProjectBytes(read, false, "x")), plain);
}

TEST(ProjectBytes, MarkerMustMatchExactly) {
  // Only the exact marker means scrambled; these stay as they are.
  for (const char* header : {"Vellumkite=V3.0e", "Vellumkite=V3.0E ", "vellumkite=V3.0E", ""}) {
    // Each case has a header and one body line. If the header were taken as the marker, the body
    // line would come back shifted.
    const Lines lines = DecodeProjectBytes(std::string(header) + "\r\nCfqyb\r\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "Cfqyb") << header;
  }
}

TEST(ProjectBytes, EncodingErrorNamesLineAndCharacter) {
  try {
    EncodeProjectBytes({"h", "r", "Title=Arrow → here"}, false, "Config.WEX");
    FAIL() << "no error";
  } catch (const ProjectError& e) {
    EXPECT_EQ(e.File(), "Config.WEX");
    EXPECT_EQ(e.Line(), 3);
    EXPECT_NE(std::string(e.what()).find("U+2192"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("column 13"), std::string::npos) << e.what();
  }
  // A line holding LF would read back as two lines, so it is refused.
  EXPECT_THROW(EncodeProjectBytes({"h", "a\nb"}, false, "x"), ProjectError);
}

TEST(ProjectFileIo, ReadErrorsNameTheFile) {
  TempFolder folder;
  for (const std::string& path : {folder.File("missing.WEX"), folder.Path()}) {
    try {
      ReadProjectLines(path);
      FAIL() << path;
    } catch (const ProjectError& e) {
      EXPECT_EQ(e.File(), path);
      EXPECT_EQ(e.Line(), 0);
    }
  }
}

TEST(ProjectFileIo, FilesNoProjectFileIsAreRefusedWithFileAndLine) {
  // Each would otherwise hang, or read as a file that "ends early" or has
  // "fewer than two lines".
  TempFolder folder;
  const std::string demo = "Vellumkite=V3.0\r\nr\r\nObject=GlobalVars\r\nA=1\r\nend\r\n";
  std::string utf16;
  // A NUL after each ASCII byte is the UTF-16 little-endian form of the demo text.
  for (char c : demo) {
    utf16 += c;
    utf16 += '\0';
  }
  struct Case {
    const char* what;
    std::string bytes;
    int line;
    const char* reason;
  };
  const Case cases[] = {
      {"UTF-16 with a mark", "\xFF\xFE" + utf16, 1, "the project file is UTF-16 text"},
      {"UTF-16 without a mark", utf16, 1, "the project file is UTF-16 text"},
      {"UTF-16 big-endian", "\xFE\xFF" + std::string("\0V\0e", 4), 1, "the project file is UTF-16 text"},
      {"text after a NUL", "Vellumkite=V3.0\r\nr\r\nObject=GlobalVars\r\nA=1" + std::string(1, '\0') + "\r\nend\r\n", 4,
       "a NUL character ends the project text here, but the file goes on after it"},
      {"NUL at the start of a line", "Vellumkite=V3.0\r\nr\r\n" + std::string(1, '\0') + "Object=GlobalVars\r\n", 3,
       "a NUL character ends the project text here"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder.Write("Config.WEX", c.bytes);
    try {
      ReadProjectLines(path);
      ADD_FAILURE() << "read";
    } catch (const ProjectError& e) {
      EXPECT_EQ(e.File(), path);
      EXPECT_EQ(e.Line(), c.line);
      EXPECT_NE(e.Reason().find(c.reason), std::string::npos) << e.Reason();
    }
  }
  // NULs and blanks at the end are padding, as before.
  EXPECT_EQ(ReadProjectLines(folder.Write("Config.WEX", demo + std::string(8, '\0') + " \r\n")).size(), 5u);

  // A FIFO in the file's place is refused without waiting for a writer.
  const std::string fifo = folder.File("fifo.WEX");
  // Opening a FIFO for reading would block until a writer opens it.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // If the read does block, SIGALRM ends the test process after 60 seconds instead of letting it
  // hang; alarm(0) below cancels the timer.
  alarm(60);
  try {
    ReadProjectLines(fifo);
    ADD_FAILURE() << "read a FIFO";
  } catch (const ProjectError& e) {
    EXPECT_NE(e.Reason().find("not a regular file"), std::string::npos) << e.Reason();
  }
  alarm(0);
}

TEST(ProjectBytes, AUtf8FileWithAByteOrderMarkReadsAsUtf8) {
  // The mark EF BB BF is dropped and the rest is read as UTF-8, so "C3 BC" becomes one "ü".
  const Lines lines = DecodeProjectBytes("\xEF\xBB\xBFVellumkite=V3.0\r\nr\r\nTitle=Men\xC3\xBC \xE2\x82\xAC\r\n");
  EXPECT_EQ(lines, (Lines{"Vellumkite=V3.0", "r", "Title=Men\u00fc \u20ac"}));
  // Without the mark the same bytes are Windows-1252.
  EXPECT_EQ(DecodeProjectBytes("h\r\nr\r\nTitle=Men\xC3\xBC\r\n")[2], "Title=Men\u00c3\u00bc");
  // A mark followed by bytes that are not UTF-8 leaves Windows-1252 reading.
  EXPECT_EQ(DecodeProjectBytes("\xEF\xBB\xBFh\r\nr\r\nTitle=Men\xFC\r\n")[2], "Title=Men\u00fc");
  // The mark counts only at the very start of the bytes.
  EXPECT_TRUE(HasUtf8Mark("\xEF\xBB\xBFh"));
  EXPECT_FALSE(HasUtf8Mark("h\xEF\xBB\xBF"));
}

TEST(ProjectFileIo, WriteReplacesWholeFileOrNothing) {
  TempFolder folder;
  const std::string path = folder.File("Config.WEX");
  folder.Write("Config.WEX", "old\r\ncontent\r\n");

  // false writes the lines plainly, and the file must read back the same.
  WriteProjectFile(path, {"Vellumkite=V3.0", "r", "Name=Menü"}, false);
  EXPECT_EQ(ReadProjectLines(path), (Lines{"Vellumkite=V3.0", "r", "Name=Menü"}));

  // A line that cannot be encoded: the old file stays and no temporary
  // file is left behind.
  EXPECT_THROW(WriteProjectFile(path, {"h", "r", "→"}, true), ProjectError);
  EXPECT_EQ(ReadProjectLines(path), (Lines{"Vellumkite=V3.0", "r", "Name=Menü"}));
  int files = 0;
  // Only Config.WEX may remain in the folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);

  // A path inside a folder that does not exist cannot be written.
  EXPECT_THROW(WriteProjectFile(folder.File("no/such/dir/Config.WEX"), {"h", "r"}, false), Error);
}

}  // namespace
}  // namespace ambrelet
