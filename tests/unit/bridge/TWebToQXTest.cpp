// The script bridge through the fake browser: the comma rules of
// QX2Command, QX2GetValue's base expansion, every view reaching the first
// host window, and who may call at all.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bridge/TWebToQX.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBToolWeb.h"
#include "unit/behaviour/BehaviourFixture.h"

namespace ambrelet {
namespace {

using Status = ExternalResult::Status;

// Each case is traced as follows: the target is the text before the first comma, the command the
// text before the second, and the parameter the rest with its commas kept. Each part is trimmed at
// its ends only, and a text with no comma is a command alone. For the first long case, the rest
// after "T," is "C," plus 1200 p, which is 1202 characters; cut to 1000, it leaves command C and
// 998 p. The "ü" case has a rest of 2+997+3=1002 characters, cut to "C," plus 997 a and one "ü".
TEST(SplitQX2Command, CommaRules) {
  struct Case {
    std::string text, target, command, parameter;
  };
  // 1200 is longer than the 1000-character limit, so both long cases are cut.
  const std::string long_text(1200, 'p');
  const std::vector<Case> cases = {
      {"Main Dialog, Set State, Small", "Main Dialog", "Set State", "Small"},
      {"MyList Target, Start, a,b,c", "MyList Target", "Start", "a,b,c"},
      {"Main Web, Back", "Main Web", "Back", ""},
      {"Exit", "", "Exit", ""},
      {"  Main Web ,  Navigate to Target ,  x , y  ", "Main Web", "Navigate to Target", "x , y"},
      {",Back", "", "Back", ""},
      {"", "", "", ""},
      // The rest after the target is read to 1000 characters.
      {"T,C," + long_text, "T", "C", std::string(998, 'p')},
      {"T," + long_text + ",x", "T", std::string(1000, 'p'), ""},
      // Characters, not bytes: "ü" is never cut in half.
      {"T,C," + std::string(997, 'a') + "üüü", "T", "C", std::string(997, 'a') + "ü"},
  };
  for (const Case& c : cases) {
    const QX2CommandParts parts = SplitQX2Command(c.text);
    // Only the first 40 characters go into a failure message, so the 1200-character inputs stay
    // readable.
    EXPECT_EQ(parts.Target, c.target) << c.text.substr(0, 40);
    EXPECT_EQ(parts.Command, c.command) << c.text.substr(0, 40);
    EXPECT_EQ(parts.Parameter, c.parameter) << c.text.substr(0, 40);
  }
}

// The Web start page and TrustedOrigins give the origins that WhoMayCall allows. The Toolweb's
// scheme-less start page counts as http. The Start list turns the parameter "a,b,c" into
// param0..param2, which gives list?a|b|c. The Elsewhere state swaps the start page for
// AStateDoesNotChangeWhoMayCall.
const char kProject[] = R"(Object=GlobalVars
Greeting=hello from the project
end
Object=MainDialog
NormalState=Big
end
Object=Web
Startpage=https://app.example.com/start.htm
NewWindow=Allow
TrustedOrigins=https://partner.example:8443, http://legacy.example
end
Object=Toolweb
Name=MyList Target
Startpage=side.example/index.htm
Object=Behaviour
ActionList=Start
Object=List
Object=Action
Target=Main Web
Command=Navigate to Target
Parameter=https://app.example.com/list?<_param0_>|<_param1_>|<_param2_>
end
end
end
end
Object=State
Name=Big
endState
Object=State
Name=Small
endState
Object=State
Name=Elsewhere
Object=Web
Startpage=https://elsewhere.example/start.htm
end
endState)";

class BridgeTest : public testing::HostTest {
 protected:
  void SetUp() override {
    Load(kProject);
    // Bridge refusals are written through this callback into log_, which
    // RefusalIsLoggedOncePerPage counts.
    bridge_ = std::make_unique<TWebToQX>(Host(), [this](const std::string& line) { log_.push_back(line); });
    Host().SetExternalHandler(bridge_.get());
    Host().FormShow();
    // The main view starts on a file inside the project folder, so script calls in a test are
    // allowed until the test navigates elsewhere.
    Web().Navigate(OwnPage());
  }
  // folder_.Path() ends in a slash, so no separator is added before "pages".
  std::string OwnPage() const { return "file://" + folder_.Path() + "pages/index.htm"; }
  fake::FakeBrowser& Side() { return static_cast<fake::FakeBrowser&>(Object<TBToolWeb>("MyList Target").Browser()); }

  std::unique_ptr<TWebToQX> bridge_;
  std::vector<std::string> log_;
};

TEST_F(BridgeTest, CasesFromTheOwnPage) {
  struct Case {
    const char* what;
    std::string command;    // run first, when not empty
    std::string value;      // then read
    std::string expected;   // QX2GetValue's answer
    std::string web_op;     // expected last operation of the main view
  };
  // The cases run in order on one host and share its state. The Exit case reads "Small" because
  // the first case set it, and "Exit" with no comma has no target, so it changes nothing.
  const std::vector<Case> cases = {
      {"Set State with three parts", "Main Dialog, Set State, Small", "<_state_>", "Small", ""},
      {"a list target with parameter a,b,c", "MyList Target, Start, a,b,c", "",
       "", "Navigate https://app.example.com/list?a|b|c"},
      {"two parts", "Main Web, Back", "", "", "Back"},
      {"Exit alone has no target", "Exit", "<_state_>", "Small", ""},
      {"plain text comes back unchanged", "", "no variables here", "no variables here", ""},
      {"a global", "", "say <_Greeting_>", "say hello from the project", ""},
      {"list parameters are not in the base variant", "", "[<_param0_>]", "[]", ""},
      {"currentdir", "", "<_currentdir_>", folder_.Path().substr(0, folder_.Path().size() - 1), ""},
  };
  for (const Case& c : cases) {
    // Cleared so that each case sees only the operations its own command caused.
    Web().ops.clear();
    if (!c.command.empty()) {
      EXPECT_EQ(Web().ScriptCommand(c.command).status, Status::Done) << c.what;
    }
    if (c.web_op.empty()) {
      // gtest builds the streamed message only when the check fails, that is, only when ops is not
      // empty, so front() is never called on an empty list.
      EXPECT_TRUE(Web().ops.empty()) << c.what << ": " << Web().ops.front();
    } else {
      // ASSERT stops the test before back() could be called on an empty list.
      ASSERT_FALSE(Web().ops.empty()) << c.what;
      EXPECT_EQ(Web().ops.back(), c.web_op) << c.what;
    }
    if (!c.value.empty()) {
      const ExternalResult result = Web().ScriptGetValue(c.value);
      EXPECT_EQ(result.status, Status::Done) << c.what;
      EXPECT_EQ(result.text, c.expected) << c.what;
    }
  }
  EXPECT_EQ(platform_.quit_calls, 0) << "Exit without a comma must do nothing";
  // Every call came from the own page, so nothing was refused and nothing was logged.
  EXPECT_TRUE(log_.empty());
}

// Every view loads local files from the project folder only.
TEST_F(BridgeTest, EveryViewKnowsTheProjectFolder) {
  EXPECT_EQ(Web().file_folder, folder_.Path());
  EXPECT_EQ(Side().file_folder, folder_.Path());
  // A further host gets the same folder as the first host's views.
  TQXBuilder* further = Host().CreateFurtherHost();
  ASSERT_NE(further, nullptr);
  EXPECT_EQ(static_cast<fake::FakeBrowser&>(further->Web()).file_folder, folder_.Path());
}

TEST_F(BridgeTest, EveryViewActsOnTheFirstHost) {
  // An additional view's page and a further host's page (a page's new
  // window) both switch the first host's state.
  Side().Navigate("http://side.example/other.htm");
  // The side view is on the http origin of its scheme-less start page, so the call is allowed.
  EXPECT_EQ(Side().ScriptCommand("Main Dialog, Set State, Small").status, Status::Done);
  EXPECT_EQ(Host().CurrentStateName, "Small");

  // Reset so that the further host's command below has a change to show.
  Host().SetState("Big");
  TQXBuilder* further = Host().CreateFurtherHost();
  ASSERT_NE(further, nullptr);
  auto& further_web = static_cast<fake::FakeBrowser&>(further->Web());
  further_web.Navigate("https://app.example.com/popup.htm");
  EXPECT_EQ(further_web.ScriptCommand("Main Dialog, Set State, Small").status, Status::Done);
  EXPECT_EQ(Host().CurrentStateName, "Small");
  // The value is read from the first host too: the further host's own state is Big.
  EXPECT_EQ(further_web.ScriptGetValue("<_state_>").text, "Small");
  EXPECT_EQ(further->CurrentStateName, "Big") << "the further host's own state must stay untouched";
}

TEST_F(BridgeTest, WhoMayCall) {
  // base ends in a slash, so dropping the last character gives the folder name that the sibling
  // case extends with "-other".
  const std::string base = folder_.Path();
  struct Case {
    const char* what;
    std::string url;
    bool top_frame;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"own file", "file://" + base + "pages/index.htm", true, true},
      {"own file, encoded", "file://" + base + "pages/my%20page.htm", true, true},
      {"file outside the project", "file:///etc/hosts", true, false},
      {"file climbing out of the project", "file://" + base + "pages/../../x/index.htm", true, false},
      {"sibling folder with the same prefix",
       "file://" + base.substr(0, base.size() - 1) + "-other/index.htm", true, false},
      {"file on another host", "file://server" + base + "index.htm", true, false},
      {"start-page origin", "https://app.example.com/any/page.htm?q=1", true, true},
      {"start-page origin, other spelling", "HTTPS://App.Example.COM:443/x", true, true},
      {"same host, other port", "https://app.example.com:8443/start.htm", true, false},
      {"http instead of https", "http://app.example.com/start.htm", true, false},
      {"host that only starts like it", "https://app.example.com.evil.example/", true, false},
      {"user name trick", "https://app.example.com@evil.example/", true, false},
      {"additional view's start page (no scheme: http)", "http://side.example/x.htm", true, true},
      {"trusted list", "https://partner.example:8443/a", true, true},
      {"trusted list, other port", "https://partner.example/a", true, false},
      {"trusted http origin", "http://legacy.example/", true, true},
      {"about:blank", "about:blank", true, false},
      {"data:", "data:text/html,<script>1</script>", true, false},
      {"blob of the own origin", "blob:https://app.example.com/1234", true, false},
      {"a frame of the own page", "file://" + base + "pages/index.htm", false, false},
      {"a frame of a trusted origin", "https://app.example.com/start.htm", false, false},
  };
  for (const Case& c : cases) {
    Web().Navigate(c.url);
    // Reset before each call, so "Small" afterwards can only come from this case's command.
    Host().SetState("Big");
    const ExternalResult command = Web().ScriptCommand("Main Dialog, Set State, Small", c.top_frame);
    const ExternalResult value = Web().ScriptGetValue("<_Greeting_>", c.top_frame);
    if (c.allowed) {
      EXPECT_EQ(command.status, Status::Done) << c.what;
      EXPECT_EQ(Host().CurrentStateName, "Small") << c.what;
      EXPECT_EQ(value.text, "hello from the project") << c.what;
    } else {
      // A refused value answers with the kBridgeRefusal text, not an empty string.
      EXPECT_EQ(command.status, Status::Refused) << c.what;
      EXPECT_EQ(value.status, Status::Refused) << c.what;
      EXPECT_EQ(value.text, kBridgeRefusal) << c.what;
      EXPECT_EQ(Host().CurrentStateName, "Big") << c.what << ": the command ran";
    }
  }
}

// file: addresses count by where the file really lies, by whole path
// components, however the address spells the path.
TEST_F(BridgeTest, FileSpellingsAndLinks) {
  namespace fs = std::filesystem;
  const std::string base = folder_.Path();
  // bare is the folder path without its trailing slash.
  const std::string bare = base.substr(0, base.size() - 1);
  const std::string outside = bare + "x";  // the sibling whose name starts alike
  // Real folders and links are created because the check resolves where a file truly lies.
  fs::create_directories(outside);
  fs::create_directories(base + "pages");
  fs::create_symlink(outside, base + "pages/out");  // a link inside leading out
  fs::create_symlink(bare, bare + "-link");          // a link outside leading in
  struct Case {
    const char* what;
    std::string url;
    bool allowed;
  };
  const std::vector<Case> cases = {
      {"own file", "file://" + base + "pages/index.htm", true},
      {"localhost", "file://localhost" + base + "pages/index.htm", true},
      {"doubled slash", "file://" + bare + "//pages/index.htm", true},
      {"dot-dot staying inside", "file://" + base + "pages/../index.htm", true},
      {"through a link outside that leads in", "file://" + bare + "-link/pages/index.htm", true},
      {"sibling whose name starts like the folder", "file://" + outside + "/index.htm", false},
      {"sibling, spelled through the folder", "file://" + base + "../" + fs::path(outside).filename().string() +
       "/index.htm", false},
      {"dot-dot, percent-encoded", "file://" + base + "%2e%2e/x/index.htm", false},
      {"dot-dot with an encoded slash", "file://" + base + "pages%2F..%2F..%2Fx.htm", false},
      {"through a link inside that leads out", "file://" + base + "pages/out/index.htm", false},
      {"the folder itself", "file://" + base, false},
      {"a folder name without the slash", "file://" + bare, false},
      {"a prefix of the folder", "file://" + bare.substr(0, bare.size() - 1), false},
      {"root", "file:///", false},
  };
  for (const Case& c : cases) {
    Web().Navigate(c.url);
    Host().SetState("Big");
    const ExternalResult command = Web().ScriptCommand("Main Dialog, Set State, Small");
    EXPECT_EQ(command.status, c.allowed ? Status::Done : Status::Refused) << c.what << ": " << c.url;
    EXPECT_EQ(Host().CurrentStateName, c.allowed ? "Small" : "Big") << c.what;
  }
  // The links are removed before the folder they point to.
  fs::remove(bare + "-link");
  fs::remove(base + "pages/out");
  fs::remove_all(outside);
}

// The own origins are those the project named as it was loaded: applying a
// state with another start page changes neither who is own nor who is not.
TEST_F(BridgeTest, AStateDoesNotChangeWhoMayCall) {
  Web().Navigate("https://app.example.com/start.htm");
  // The call comes from the load-time start-page origin, and Elsewhere points the main view's
  // start page at another origin.
  ASSERT_EQ(Web().ScriptCommand("Main Dialog, Set State, Elsewhere").status, Status::Done);
  ASSERT_EQ(Host().CurrentStateName, "Elsewhere");
  // With Elsewhere applied, the old origin is still allowed.
  EXPECT_EQ(Web().ScriptCommand("Main Dialog, Set State, Big").status, Status::Done);
  Host().SetState("Elsewhere");
  Web().Navigate("https://elsewhere.example/start.htm");
  // The new state's start-page origin is refused, and the state stays Elsewhere.
  EXPECT_EQ(Web().ScriptCommand("Main Dialog, Set State, Big").status, Status::Refused);
  EXPECT_EQ(Host().CurrentStateName, "Elsewhere");
}

// A start page built from a page's address is expanded once, at load: what
// the view shows later never becomes own.
TEST(BridgeTrust, AStartPageFromAPageAddressIsReadOnce) {
  testing::TempFolder folder;
  // The start page is a variable naming the main view's address; it is expanded when the project
  // loads.
  folder.Write("Config.WEX", testing::ProjectText("Object=Web\nStartpage=<_Main Web.url_>\nend"));
  fake::FakePlatform platform;
  HostOptions options;
  // The program path and base folder both lie in the temporary folder that holds Config.WEX.
  options.program_path = folder.Path() + "Builder";
  options.base_folder = folder.Path();
  TQXBuilder host(platform, options);
  TWebToQX bridge(host, [](const std::string&) {});
  host.SetExternalHandler(&bridge);
  host.FormShow();
  auto& web = static_cast<fake::FakeBrowser&>(host.Web());
  web.Navigate("https://shown.example/");
  EXPECT_EQ(web.ScriptGetValue("<_Main Web.url_>").status, Status::Refused);
  // No origin was taken from the start page, so the later page gains no right to call.
  EXPECT_TRUE(bridge.Trust().origins.empty());
}

TEST_F(BridgeTest, RefusalIsLoggedOncePerPage) {
  Web().Navigate("https://evil.example/a");
  // The refused Exit never runs, which is why quit_calls stays 0 at the end.
  Web().ScriptCommand("Main Dialog, Exit, x");
  Web().ScriptGetValue("<_Greeting_>");
  Web().ScriptGetValue("<_Greeting_>", false);
  // Three refused calls on one page, including one from a frame, give a single log line that holds
  // the refusal text and the address.
  ASSERT_EQ(log_.size(), 1u);
  EXPECT_NE(log_[0].find(kBridgeRefusal), std::string::npos) << log_[0];
  EXPECT_NE(log_[0].find("https://evil.example/a"), std::string::npos) << log_[0];
  // The same address loaded again is a new page.
  Web().Navigate("https://evil.example/a");
  Web().ScriptGetValue("x");
  // Navigating again counts as a new page, so its first refusal is logged again.
  EXPECT_EQ(log_.size(), 2u);
  EXPECT_EQ(platform_.quit_calls, 0);
}

TEST_F(BridgeTest, WithoutHandlerEveryCallIsRefused) {
  Host().SetExternalHandler(nullptr);
  EXPECT_EQ(Web().ScriptGetValue("<_Greeting_>").status, Status::Refused);
  EXPECT_EQ(Side().ScriptCommand("Main Dialog, Set State, Small").status, Status::Refused);
  // Big is the project's NormalState, so the refused command left it unchanged.
  EXPECT_EQ(Host().CurrentStateName, "Big");
}

}  // namespace
}  // namespace ambrelet
