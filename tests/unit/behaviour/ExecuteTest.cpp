// The command executor: dispatch order, the built-in tables and the one
// guard around every command.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BehaviourFixture.h"
#include "behaviour/CommandExecutor.h"
#include "behaviour/TBActionList.h"
#include "behaviour/TBBehaviour.h"
#include "runtime/TBEdit.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"

namespace ambrelet {
namespace {

const char kProject[] = R"(Object=MainDialog
NormalState=Normal
end
Object=Toolweb
Name=Side
end
Object=Panel
Name=Menu
Style=Free
end
Object=Panel
Name=Listed
Style=Free
Object=Behaviour
ActionList=show
Object=List
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=list ran
end
end
end
end
Object=Edit
Name=Address
Style=Addressbar Main Web
end
Object=Edit
Name=Field
Style=Simple
end
Object=State
Name=Wide
Object=Web
NewWindow=Allow
end
endState
Object=State
Name=Narrow
endState)";

class ExecuteTest : public testing::HostTest {
 protected:
  void SetUp() override { Load(kProject); }

  fake::FakeBrowser& Side() { return static_cast<fake::FakeBrowser&>(Object<TBToolWeb>("Side").Browser()); }

  // Runs one action and answers the operations it caused on a browser.
  std::vector<std::string> OpsOf(fake::FakeBrowser& browser, const std::string& target,
                                 const std::string& command, const std::string& parameter = "") {
    const std::size_t before = browser.ops.size();
    Execute(Action(target, command, parameter));
    return {browser.ops.begin() + static_cast<long>(before), browser.ops.end()};
  }
};

struct WebCase {
  const char* command;
  const char* parameter;
  std::vector<std::string> ops;  // the first operations on the browser
  bool additional;               // also on an additional web view
};

std::vector<WebCase> WebCases(const std::string& base) {
  return {
      {"Back", "", {"Back"}, true},
      {"Forward", "", {"Forward"}, true},
      {"Cancel", "", {"Stop"}, true},
      {"Refresh", "", {"Refresh"}, true},
      {"Homepage", "", {"Home"}, true},
      {"Navigate to Target", "http://a/", {"Navigate http://a/"}, true},
      {"Navigate Local", "help\\index.htm", {"Navigate " + base + "help/index.htm"}, true},
      {"Exec JavaScript", "go(1)", {"Navigate javascript:go(1)"}, true},
      {"Print", "", {"Print"}, true},
      {"Save as", "", {"SaveAs prompt"}, true},
      {"Navigate Silent", "http://b/", {"Navigate http://b/"}, false},
      {"Search", "", {"Search"}, false},
      {"Print Setup", "", {"Print prompt"}, false},
      {"Page Setup", "", {"PageSetup prompt"}, false},
      {"Properties", "", {"Properties prompt"}, false},
      {"Copy", "", {"Copy"}, false},
      {"Select all", "", {"SelectAll"}, false},
      {"Find", "", {"Find prompt"}, false},
      {"Options", "", {"Options prompt"}, false},
      {"Zoom", "3", {"SetZoom 3"}, false},
      // Not commands of any web view; the case of a command word counts.
      {"navigate to target", "http://c/", {}, false},
      {"Nothing", "", {}, false},
  };
}

TEST_F(ExecuteTest, MainWebTable) {
  for (const auto& c : WebCases(Host().BaseFolder())) {
    const auto ops = OpsOf(Web(), "Main Web", c.command, c.parameter);
    const std::vector<std::string> first(ops.begin(), ops.begin() + static_cast<long>(std::min(ops.size(), c.ops.size())));
    EXPECT_EQ(first, c.ops) << c.command;
    if (c.ops.empty()) {
      EXPECT_TRUE(ops.empty()) << c.command;
    }
  }
  EXPECT_TRUE(Side().ops.empty());
}

TEST_F(ExecuteTest, AdditionalWebViewTable) {
  for (const auto& c : WebCases(Host().BaseFolder())) {
    const auto ops = OpsOf(Side(), "side", c.command, c.parameter);
    if (c.additional) {
      ASSERT_FALSE(ops.empty()) << c.command;
      EXPECT_EQ(ops.front(), c.ops.front()) << c.command;
    } else {
      EXPECT_TRUE(ops.empty()) << c.command;
    }
  }
  EXPECT_TRUE(Web().ops.empty());
}

TEST_F(ExecuteTest, ZoomIsClampedAndABadNumberDoesNothing) {
  Web().zoom_range = {0, 4};
  const struct {
    const char* parameter;
    int zoom;
  } cases[] = {{"9", 4}, {"1000", 4}, {"-3", 0}, {"1", 1}, {"abc", 1}, {"", 1}, {"2.5", 1}};
  for (const auto& c : cases) {
    Execute(Action("Main Web", "Zoom", c.parameter));
    EXPECT_EQ(Web().zoom, c.zoom) << c.parameter;
  }
}

TEST_F(ExecuteTest, FavoritesToggleTheListAndOpenAsksForAFile) {
  auto& panel = static_cast<fake::FakeWebPanel&>(Host().WebPanel());
  Execute(Action("Main Web", "Favorites"));
  EXPECT_EQ(panel.favorites_width, 150);
  EXPECT_EQ(panel.splitter_width, 3);
  Execute(Action("Main Web", "Favorites"));
  EXPECT_EQ(panel.favorites_width, 0);
  EXPECT_EQ(panel.splitter_width, 0);

  platform_.dialogs.open_answer = std::nullopt;
  EXPECT_TRUE(OpsOf(Web(), "Main Web", "Open").empty());
  ASSERT_EQ(platform_.dialogs.open_requests, std::vector<std::string>{"Open"});
  EXPECT_EQ(platform_.dialogs.last_default_ext, "htm");
  ASSERT_EQ(platform_.dialogs.last_filters.size(), 6u);
  EXPECT_EQ(platform_.dialogs.last_filters[0].description, "HTML-files");
  EXPECT_EQ(platform_.dialogs.last_filters[0].patterns, (std::vector<std::string>{"*.htm", "*.html"}));
  EXPECT_EQ(platform_.dialogs.last_filters[5].patterns, std::vector<std::string>{"*.*"});

  platform_.dialogs.open_answer = "/home/u/page.htm";
  EXPECT_EQ(OpsOf(Side(), "Side", "Open"), std::vector<std::string>{"Navigate /home/u/page.htm"});
}

TEST_F(ExecuteTest, MainWindowTable) {
  auto& window = Window();
  Execute(Action("Main Dialog", "Max"));
  EXPECT_EQ(window.state, WindowState::Maximized);
  Execute(Action("Main Dialog", "Restore"));
  EXPECT_EQ(window.state, WindowState::Normal);
  Execute(Action("Main Dialog", "Max/Restore"));
  EXPECT_EQ(window.state, WindowState::Maximized);
  Execute(Action("Main Dialog", "Max/Restore"));
  EXPECT_EQ(window.state, WindowState::Normal);
  Execute(Action("Main Dialog", "Maximize"));
  EXPECT_EQ(window.state, WindowState::Maximized);
  window.state = WindowState::Minimized;
  Execute(Action("Main Dialog", "Maximize"));
  EXPECT_EQ(window.state, WindowState::Maximized);

  Execute(Action("Main Dialog", "Minimize"));
  EXPECT_EQ(platform_.minimize_calls, 1);
  Execute(Action("Main Dialog", "Move"));
  Execute(Action("Main Dialog", "Resize"));
  EXPECT_EQ(window.move_drags, 1);
  EXPECT_EQ(window.resize_drags, 1);

  Execute(Action("Main Dialog", "Set State", "Wide"));
  EXPECT_EQ(Host().CurrentStateName, "Wide");
  EXPECT_TRUE(Host().PanelPositionsFromState);
  Execute(Action("Main Dialog", "Change State", "Narrow"));
  EXPECT_EQ(Host().CurrentStateName, "Narrow");
  EXPECT_FALSE(Host().PanelPositionsFromState);

  // The target text must be exact for the built-in table.
  Execute(Action("main dialog", "Exit"));
  EXPECT_EQ(platform_.quit_calls, 0);
  Execute(Action("Main Dialog", "Exit"));
  EXPECT_EQ(platform_.quit_calls, 1);
}

TEST_F(ExecuteTest, ProgramsAndClientsGoThroughTheShell) {
  Execute(Action("Main Dialog", "Exec Program", "mailto:a@example.com  "));
  EXPECT_EQ(platform_.shell.opened, std::vector<std::string>{"mailto:a@example.com"});

  platform_.shell.program_files = "/opt/";
  platform_.shell.clients = {
      {"Mail", "%ProgramFiles%\\Mailer\\mail.exe /mail"},
      {"News", "/usr/bin/news %u"},
      {"Calendar", "/usr/bin/cal"},
      {"Contacts", "%ProgramFiles%/book"},
      {"Internet Call", "/usr/bin/phone --call"},
  };
  for (const char* command : {"Show Mail Client", "Show News Client", "Show Calendar",
                              "Show Addressbook", "Show Internet Call"}) {
    Execute(Action("Main Dialog", command));
  }
  ASSERT_EQ(platform_.shell.launched.size(), 5u);
  EXPECT_EQ(platform_.shell.launched[0].program, "/opt/Mailer/mail.exe");
  EXPECT_EQ(platform_.shell.launched[0].args, std::vector<std::string>{"/mail"});
  EXPECT_EQ(platform_.shell.launched[1].program, "/usr/bin/news");
  EXPECT_TRUE(platform_.shell.launched[1].args.empty());
  EXPECT_EQ(platform_.shell.launched[2].program, "/usr/bin/cal");
  EXPECT_EQ(platform_.shell.launched[3].program, "%ProgramFiles%/book");
  EXPECT_EQ(platform_.shell.launched[4].args, std::vector<std::string>{"--call"});
}

TEST_F(ExecuteTest, PanelAndEditCommands) {
  auto& menu = Object<TBPanel>("Menu");
  Execute(Action("Menu", "Show"));
  EXPECT_TRUE(menu.Form().IsVisible());
  Execute(Action("Menu", "Hide"));
  EXPECT_FALSE(menu.Form().IsVisible());
  Execute(Action("Menu", "Move"));
  EXPECT_EQ(static_cast<fake::FakeWindow&>(menu.Form()).move_drags, 1);

  auto& field = Object<TBEdit>("Field");
  Execute(Action("Field", "Set Text", "typed text"));
  EXPECT_EQ(field.Control()->Text(), "typed text");
  // "Navigate" acts only for address bars.
  EXPECT_TRUE(OpsOf(Web(), "Field", "Navigate").empty());

  Execute(Action("Address", "Set Text", "http://typed/"));
  EXPECT_EQ(OpsOf(Web(), "Address", "Navigate"), std::vector<std::string>{"Navigate http://typed/"});
}

TEST_F(ExecuteTest, ANamedListComesBeforeTheBuiltInCommand) {
  auto& listed = Object<TBPanel>("Listed");
  EXPECT_EQ(OpsOf(Web(), "LISTED", "Show"), std::vector<std::string>{"Navigate list ran"});
  EXPECT_FALSE(listed.Form().IsVisible());
}

TEST_F(ExecuteTest, FailuresEndTheCommandSilently) {
  // An empty target, a name that is no object, a kind without commands.
  EXPECT_TRUE(OpsOf(Web(), "", "Back").empty());
  EXPECT_TRUE(OpsOf(Web(), "Nobody", "Back").empty());
  EXPECT_TRUE(OpsOf(Web(), "Main Dialog", "Back").empty());
  EXPECT_TRUE(OpsOf(Web(), "main web", "Back").empty());

  // A platform call that throws.
  platform_.shell_throws = true;
  Execute(Action("Main Dialog", "Exec Program", "http://example.com"));
  Execute(Action("Main Dialog", "Show Mail Client"));
  platform_.shell_throws = false;

  // A state that does not exist changes nothing.
  Execute(Action("Main Dialog", "Set State", "Missing"));
  EXPECT_EQ(Host().CurrentStateName, "");

  // The executor still works afterwards.
  EXPECT_EQ(OpsOf(Web(), "Main Web", "Back"), std::vector<std::string>{"Back"});
}

}  // namespace
}  // namespace ambrelet
