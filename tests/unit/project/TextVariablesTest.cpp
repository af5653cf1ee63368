#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "base/Errors.h"
#include "project/TextVariables.h"
#include "runtime/TBMainDialog.h"

namespace ambrelet {
namespace {

using test::LoadedProject;

class TextVariables : public ::testing::Test {
 protected:
  TextVariables()
      : project_({"Vellumkite=V3.0", "r", "Object=GlobalVars", "Home=start.htm", "home=other.htm",
                  "Color=red", "Color=blue", "Link=a=b", "state=-var", "Empty=",
                  "Chain=<_Home_>", "Self=x<_Self_>", "Twice=<_Twice_><_Twice_>",
                  "Open=<_", "Close=_>", "end"}) {
    host().CurrentStateName = "Compact";
  }

  TQXBuilder& host() { return *project_.host; }
  std::string Expand(const std::string& text, const VariableExtras& extras = {}) {
    return ExpandTextVariables(host().MainDialog(), text, extras);
  }
  std::string Dir() const {
    const std::string base = project_.folder.Path();
    return base.substr(0, base.size() - 1);
  }

  LoadedProject project_;
};

TEST_F(TextVariables, BaseVariant) {
  struct Case {
    std::string text;
    std::string expanded;
  };
  const Case cases[] = {
      {"no variables", "no variables"},
      {"<_Home_>", "start.htm"},
      {"<_home_>", "other.htm"},               // globals are case-sensitive
      {"<_HOME_>", ""},                         // matches nothing: removed
      {"<_Color_>", "red"},                     // first line wins
      {"<_color_>", ""},
      {"<_Link_>", "a=b"},
      {"<_Empty_>!", "!"},
      {"<_State_>|<_STATE_>|<_state_>", "Compact|Compact|Compact-var"},  // later value in front
      {"<_currentdir_>\\start.htm", Dir() + "\\start.htm"},
      {"<_CurrentDir_>", Dir()},
      {"a<_Home_>b<_Color_>c", "astart.htmbredc"},
      {"<_Chain_>", "start.htm"},               // inserted values are expanded again
      {"x_>y<_a_>", "x_>y<_a_>"},               // stray close before the first open
      {"only <_ open", "only <_ open"},
      {"<_a<_b_>", ""},                         // one variable named a<_b
      {"<_>", ""},                              // marks overlap: empty name
      {"<__>", ""},
      {"<_.text_>", ""},                        // dot in first place: a simple name
      {"<_scan_><_param0_>", ""},               // only in the other variants
      {"<_nobody.text_>", ""},                  // unregistered object
      {"<_Main Dialog.text_>", ""},             // property that does not apply
      {"<_Open_>Home_>", "start.htm"},          // a value completes a new variable
      {"<_Open_>Home<_Close_>", ""},            // one variable named Home<_Close
      {"<_Home_><_", "start.htm<_"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.text), c.expanded) << c.text;
}

TEST_F(TextVariables, ScanVariant) {
  VariableExtras extras;
  extras.scan = "http://example.org/logout";
  EXPECT_EQ(Expand("<_scan_>", extras), "http://example.org/logout");
  EXPECT_EQ(Expand("<_SCAN_>|<_Home_>", extras), "http://example.org/logout|start.htm");
  EXPECT_EQ(Expand("<_scan_>", VariableExtras{}), "");
}

TEST_F(TextVariables, ListVariantParameterPieces) {
  // Pieces of "red,,blue" counted from 0; beyond the last one, empty.
  const std::vector<std::string> pieces = {"red", "", "blue"};
  std::vector<int> asked;
  VariableExtras extras;
  extras.param_piece = [&](int n) {
    asked.push_back(n);
    return n < static_cast<int>(pieces.size()) ? pieces[n] : std::string();
  };
  struct Case {
    std::string text;
    std::string expanded;
  };
  const Case cases[] = {
      {"<_param0_>", "red"},     {"<_param1_>", ""},          {"<_param2_>", "blue"},
      {"<_param3_>", ""},        {"<_PARAM2_>", "blue"},      {"<_param002_>", "blue"},
      {"<_param 2_>", "blue"},   // a leading blank is accepted
      {"<_param1.5_>", ""},      // a dot makes it an object property
      {"[<_param0_>,<_param2_>]", "[red,blue]"},
  };
  for (const auto& c : cases) EXPECT_EQ(Expand(c.text, extras), c.expanded) << c.text;
  // Only the three characters after "param" are read: 1000 is piece 100.
  asked.clear();
  EXPECT_EQ(Expand("<_param1000_>", extras), "");
  EXPECT_EQ(asked, std::vector<int>{100});
}

TEST_F(TextVariables, ListVariantBadNumbersThrow) {
  VariableExtras extras;
  extras.param_piece = [](int) { return std::string("piece"); };
  for (const char* text : {"<_param_>", "<_param-1_>", "<_paramx_>", "<_params_>", "<_param1,5_>", "<_param2xyz_>"}) {
    EXPECT_THROW(Expand(text, extras), Error) << text;
  }
  // Without the list variant the same names are plain unknown names.
  EXPECT_EQ(Expand("<_param-1_>"), "");
}

TEST_F(TextVariables, SelfReferenceIsBounded) {
  // Each call must return; the result is bounded in length and keeps the
  // variable that would have gone on.
  const std::string once = Expand("<_Self_>");
  EXPECT_TRUE(once == std::string(kMaxSubstitutions, 'x') + "<_Self_>") << once.size();

  const std::string doubling = Expand("<_Twice_>");
  EXPECT_LE(doubling.size(), kMaxExpandedLength + 9);
  EXPECT_EQ(doubling.find("<_Twice_>"), 0u);

  // A value that grows fast hits the length bound first.
  VariableExtras extras;
  extras.scan = std::string(300000, 'y') + "<_scan_>";
  const std::string grown = Expand("<_scan_>", extras);
  EXPECT_LE(grown.size(), kMaxExpandedLength + 8);
  EXPECT_GE(grown.size(), kMaxExpandedLength - extras.scan->size());
  EXPECT_NE(grown.find("<_scan_>"), std::string::npos);
}

TEST_F(TextVariables, LengthBoundCountsGrowthOnly) {
  // A text longer than the length bound is still expanded.
  const std::string text = std::string(kMaxExpandedLength + 10, 'a') + "<_Home_>";
  EXPECT_TRUE(Expand(text) == std::string(kMaxExpandedLength + 10, 'a') + "start.htm");
}

}  // namespace
}  // namespace ambrelet
