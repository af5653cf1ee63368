#include <gtest/gtest.h>

#include <string>

#include "base/Errors.h"
#include "base/Text.h"

namespace ambrelet {
namespace {

TEST(PrintableText, ControlCharactersAndReorderingMarksAreEscaped) {
  struct Case {
    std::string text, shown;
  };
  const Case cases[] = {
      {"plain name.txt", "plain name.txt"},
      {"Men\u00fc \u20ac.txt", "Men\u00fc \u20ac.txt"},
      {"\x1b]0;title\x07", "\\x1B]0;title\\x07"},
      {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
      {"del\x7f", "del\\x7F"},
      {"c1\u0085\u009b", "c1\\x85\\x9B"},
      {"evil\u202etxt.exe", "evil\\u{202E}txt.exe"},
      {"\u2066x\u2069\u200e", "\\u{2066}x\\u{2069}\\u{200E}"},
      {"sub\\name", "sub\\name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PrintableText(c.text), c.shown) << c.shown;
    // HasControlCharacters is true exactly when escaping would change the text, and escaped text
    // never needs escaping again.
    EXPECT_EQ(HasControlCharacters(c.text), c.text != c.shown) << c.shown;
    EXPECT_FALSE(HasControlCharacters(PrintableText(c.text))) << c.shown;
  }
}

TEST(KeyValue, SplitAtFirstEquals) {
  struct Case { const char* line; const char* key; const char* value; };
  // Only the first equals sign splits, and a line without one is all value with an empty key.
  const Case cases[] = {
      {"Startpage=a=b", "Startpage", "a=b"},
      {"end", "", "end"},
      {"=x", "", "x"},
      {"Key=", "Key", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(KeyOf(c.line), c.key) << c.line;
    EXPECT_EQ(ValueOf(c.line), c.value) << c.line;
  }
}

TEST(StrToInt, AcceptsDecimalIntegersOnly) {
  EXPECT_EQ(StrToInt("42"), 42);
  EXPECT_EQ(StrToInt("-7"), -7);
  EXPECT_EQ(StrToInt("+7"), 7);
  EXPECT_EQ(StrToInt("-2147483648"), INT32_MIN);
  // Empty text, fractions, trailing letters or blanks, a lone sign and values past the 32-bit
  // range all throw ConversionError.
  for (const char* bad : {"", "1.5", "abc", "12a", "2147483648", "-", " ", "1 "}) {
    EXPECT_THROW(StrToInt(bad), ConversionError) << bad;
  }
}

TEST(SameText, IgnoresCaseOfAsciiAndLatin1Letters) {
  EXPECT_TRUE(SameText("Main Web", "main web"));
  EXPECT_TRUE(SameText("Menü", "MENÜ"));
  EXPECT_TRUE(SameText("ÀÉÎÕÜ", "àéîõü"));
  EXPECT_FALSE(SameText("Menu", "Menü"));
  EXPECT_FALSE(SameText("a", "ab"));
}

}  // namespace
}  // namespace ambrelet
