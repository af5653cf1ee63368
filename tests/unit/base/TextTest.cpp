#include <gtest/gtest.h>

#include "base/Errors.h"
#include "base/Text.h"

namespace ambrelet {
namespace {

TEST(KeyValue, SplitAtFirstEquals) {
  struct Case { const char* line; const char* key; const char* value; };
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
