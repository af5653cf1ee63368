// The object model with the real kinds: registries, lookups by name, the
// Name key in state mode, object property variables, and the nested blocks
// of the loader's grammar.

#include <gtest/gtest.h>

#include "ProjectTestSupport.h"
#include "behaviour/TBAction.h"
#include "behaviour/TBActionList.h"
#include "behaviour/TBBehaviour.h"
#include "behaviour/TBHookAction.h"
#include "behaviour/TBHooks.h"
#include "behaviour/TBListAction.h"
#include "behaviour/TBState.h"
#include "base/Errors.h"
#include "project/TextVariables.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"

namespace ambrelet {
namespace {

using test::LoadedProject;

// The shared project begins with two header lines ahead of its blocks. The two buttons differ only
// in the case of their names. "Style=Other" leaves its edit without a control. The main dialog
// holds behaviour list "Greet" with one action, and the project ends with a state named "Compact".
const std::vector<std::string> kProject = {
    "Vellumkite=V3.0", "r",
    "Object=Button", "Name=Twin", "Top=1", "end",
    "Object=Button", "Name=twin", "Top=2", "end",
    "Object=Label", "Name=Caption", "Style=Custom Text", "Text=Hello", "end",
    "Object=Edit", "Name=Field", "Style=Simple", "end",
    "Object=Edit", "Name=Nothing", "Style=Other", "end",
    "Object=Panel", "Name=Menü", "Style=Menu", "end",
    "Object=Toolweb", "Name=Side", "end",
    "Object=MainDialog", "Object=Behaviour", "ActionList=Greet", "List", "Object=Action",
    "Target=Main Web", "end", "end", "end", "end",
    "Object=State", "Name=Compact", "endState",
};

TEST(ObjectModel, SameNameTwiceFindsTheFirst) {
  LoadedProject p(kProject);
  const auto& entries = p.host->Objects().Entries();
  int twins = 0;
  // SameText matches regardless of case, so this counts two entries. That proves the second button
  // was registered beside the first rather than replacing it.
  for (const auto& [name, object] : entries) twins += SameText(name, "twin") ? 1 : 0;
  EXPECT_EQ(twins, 2);
  // "TWIN" reaches the first button, the one with Top 1, not the later one with Top 2.
  auto* first = dynamic_cast<TBButton*>(p.host->FindObject("TWIN"));
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Top, 1);
  // FindControl follows the same first-match rule and hands back that button's own control.
  EXPECT_EQ(p.host->FindControl("twin"), &first->Control());
}

// FindControl hands back a different member for each kind: the label's and the edit's Control(),
// the panel's Form() and the tool web's Browser().
TEST(ObjectModel, FindControlByKind) {
  LoadedProject p(kProject);
  auto* label = dynamic_cast<TBLabel*>(p.host->FindObject("caption"));
  auto* edit = dynamic_cast<TBEdit*>(p.host->FindObject("FIELD"));
  auto* panel = dynamic_cast<TBPanel*>(p.host->FindObject("MENÜ"));
  auto* view = dynamic_cast<TBToolWeb*>(p.host->FindObject("side"));
  ASSERT_TRUE(label && edit && panel && view);
  EXPECT_EQ(p.host->FindControl("Caption"), &label->Control());
  // The edit's Control() is a pointer that can be null, as the "Nothing" edit shows. It is
  // therefore compared directly here and also checked for null.
  EXPECT_EQ(p.host->FindControl("Field"), edit->Control());
  EXPECT_NE(edit->Control(), nullptr);
  EXPECT_EQ(p.host->FindControl("menü"), &panel->Form());
  EXPECT_EQ(p.host->FindControl("Side"), &view->Browser());
  // Panels and tool web views keep their names apart from the base name.
  EXPECT_EQ(panel->PanelName(), "Menü");
  EXPECT_EQ(view->ViewName(), "Side");

  // No control: an edit whose style made none, the main views by a name
  // that is not exactly the special one, a state, a list, nothing.
  EXPECT_EQ(p.host->FindControl("Nothing"), nullptr);
  EXPECT_EQ(p.host->FindControl("main web"), nullptr);
  // FindObject accepts the special name in any case, while FindControl just above gives null for
  // it.
  EXPECT_EQ(p.host->FindObject("main web"), &p.host->MainWeb());
  EXPECT_EQ(p.host->FindControl("Compact"), nullptr);
  EXPECT_EQ(p.host->FindControl("Greet"), nullptr);
  EXPECT_EQ(p.host->FindControl("Nobody"), nullptr);
}

// Each case loads a three-line block with a Name line in state mode. The loop then checks that the
// object is still found under its old name and that no entry appears under the new one.
TEST(ObjectModel, NameKeyInStateModeNeitherRenamesNorRegisters) {
  LoadedProject p(kProject);
  const std::size_t before = p.host->Objects().Count();
  struct Case {
    const char* name;
    Lines block;
  };
  const Case cases[] = {
      {"Twin", {"Object=Button", "Name=Renamed", "end"}},
      {"Caption", {"Object=Label", "Name=Renamed", "end"}},
      {"Field", {"Object=Edit", "Name=Renamed", "end"}},
      {"Menü", {"Object=Panel", "Name=Renamed", "end"}},
      {"Side", {"Object=Toolweb", "Name=Renamed", "end"}},
  };
  for (const auto& c : cases) {
    auto* object = dynamic_cast<TBControl*>(p.host->FindObject(c.name));
    ASSERT_NE(object, nullptr) << c.name;
    std::size_t i = 0;
    // The index starts on the Object line and ends at 2, on the block's "end" line rather than
    // past it.
    object->LoadBlock(c.block, i, kStateMode);
    EXPECT_EQ(i, 2u);
    EXPECT_EQ(p.host->FindObject(c.name), object) << c.name;
    EXPECT_EQ(p.host->FindObject("Renamed"), nullptr) << c.name;
  }
  // The registry is the same size after all five blocks, so loading in state mode added nothing.
  EXPECT_EQ(p.host->Objects().Count(), before);
  EXPECT_EQ(dynamic_cast<TBPanel*>(p.host->FindObject("Menü"))->PanelName(), "Menü");
  EXPECT_EQ(dynamic_cast<TBToolWeb*>(p.host->FindObject("Side"))->ViewName(), "Side");
}

// Variables of the form <_object.property_> ignore case in both parts. Text comes from edits and
// labels and url from web views. Every other combination expands to an empty string.
TEST(ObjectModel, ObjectPropertyVariables) {
  LoadedProject p(kProject);
  auto* edit = dynamic_cast<TBEdit*>(p.host->FindObject("Field"));
  auto* view = dynamic_cast<TBToolWeb*>(p.host->FindObject("Side"));
  ASSERT_TRUE(edit && view);
  // These give the edit text and the two browser addresses that the cases below read back.
  edit->Control()->SetText("typed text");
  p.host->Web().Navigate("http://main.example/");
  view->Browser().Navigate("http://side.example/");

  struct Case {
    const char* text;
    const char* expanded;
  };
  const Case cases[] = {
      {"<_Field.text_>", "typed text"},
      {"<_FIELD.TEXT_>", "typed text"},
      {"<_Caption.text_>", "Hello"},
      {"<_Main Web.url_>", "http://main.example/"},
      {"<_main web.URL_>", "http://main.example/"},
      {"<_Side.url_>", "http://side.example/"},
      {"<_Side.text_>", ""},          // a property the kind does not have
      {"<_Field.url_>", ""},
      {"<_Nothing.text_>", ""},       // an edit without a control
      {"<_Twin.text_>", ""},
      {"<_Main Dialog.url_>", ""},
      {"<_Field.text.more_>", ""},    // the property is everything after the first dot
      {"[<_Field.text_>|<_Side.url_>]", "[typed text|http://side.example/]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(p.host->MainDialog().ExpandVariables(c.text), c.expanded) << c.text;
  }
  // An edit field that shows a reference to itself is bounded.
  edit->Control()->SetText("a<_Field.text_>");
  const std::string self = p.host->MainDialog().ExpandVariables("<_Field.text_>");
  // Each round replaces the reference with "a" followed by the same reference. After
  // kMaxSubstitutions rounds, N letters remain before the unexpanded reference; with N of 3 the
  // result is "aaa<_Field.text_>".
  EXPECT_TRUE(self == std::string(kMaxSubstitutions, 'a') + "<_Field.text_>") << self.size();
}

TEST(ObjectModel, HookOrActionListBeforeEndReadsOnIntoTheEnclosingBlock) {
  // The line right after each Hook= and ActionList= is taken as a header whatever it says, so an
  // "end" there closes nothing. The keys and the "end" that follow belong to that hook or list.
  LoadedProject p({"Vellumkite=V3.0", "r",
                   "Object=Web", "Object=Hooks", "Hook=first", "end",
                   "Source=URL", "Command=Back", "end",  // the scan's keys, then its end
                   "Hook=second", "Source=x", "end",
                   "end",                                // closes the scan list
                   "Startpage=start.htm", "end",
                   "Object=MainDialog", "Object=Behaviour", "ActionList=Late", "end",
                   "Object=Action", "Command=Exit", "end", "end", "end", "end"});
  // Scans() pairs each hook's name with its scan, in file order.
  const auto& scans = p.host->MainWeb().Hooks().Scans();
  ASSERT_EQ(scans.size(), 2u);
  EXPECT_EQ(scans[0].first, "first");
  EXPECT_EQ(scans[0].second->Source, "URL");
  EXPECT_EQ(scans[0].second->Command, "Back");
  EXPECT_EQ(scans[1].first, "second");
  EXPECT_EQ(scans[1].second->Source, "");  // its header line "Source=x" is not read
  EXPECT_EQ(p.host->MainWeb().Startpage, "start.htm");

  // FindList ignores case, so "LATE" finds the list declared as "Late".
  TBActionList* list = p.host->MainDialog().Behaviour().FindList("LATE");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->Actions().size(), 1u);
  EXPECT_EQ(list->Actions()[0]->Command, "Exit");
}

// A non-integer value for an integer key stops construction with a ProjectError carrying the
// 1-based line number. The bad keys sit on the main dialog, on a button after a nested action, and
// on a label after a state.
TEST(ObjectModel, BadIntegerNamesItsLine) {
  for (const Lines& body : std::vector<Lines>{
           {"Object=MainDialog", "Width=800", "Height=tall", "end"},
           {"Object=Button", "Name=B", "Object=Action", "end", "Top=1.5", "end"},
           {"Object=State", "Name=S", "Top=x", "endState", "Object=Label", "Width=", "end"},
       }) {
    test::TempFolder folder;
    Lines lines = {"h", "r"};
    lines.insert(lines.end(), body.begin(), body.end());
    folder.Write("Config.WEX", test::CrLf(lines));
    fake::FakePlatform platform;
    HostOptions options;
    options.base_folder = folder.Path();
    options.first_host = false;
    int bad_line = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
      if (lines[k] == "Height=tall" || lines[k] == "Top=1.5" || lines[k] == "Width=") {
        bad_line = static_cast<int>(k) + 1;
      }
    }
    try {
      // Constructing the builder loads the project, so reaching the next line means the bad value
      // was accepted.
      TQXBuilder host(platform, options);
      ADD_FAILURE() << "loaded " << body[0];
    } catch (const ProjectError& e) {
      EXPECT_EQ(e.Line(), bad_line) << e.what();
      EXPECT_NE(std::string(e.what()).find("is not a valid integer value"), std::string::npos)
          << e.what();
    }
  }
}

}  // namespace
}  // namespace ambrelet
