// The built-in commands of the visible kinds (TBControl::RunCommand).

#include <algorithm>
#include <string_view>
#include <vector>

#include "base/Favorites.h"
#include "base/Text.h"
#include "behaviour/ExecProgram.h"
#include "behaviour/OpenClient.h"
#include "behaviour/TBAction.h"
#include "platform/ports/IPlatform.h"
#include "runtime/ControlCommands.h"
#include "runtime/TBEdit.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

namespace {

// Filters for the Open command's file dialog; the static vector is built on first use and returned
// by reference, so every call shares the same one.
const std::vector<FileFilter>& OpenFilters() {
  static const std::vector<FileFilter> filters = {
      {"HTML-files", {"*.htm", "*.html"}}, {"Text-files", {"*.txt"}},
      {"JPEG-files", {"*.jpg", "*.jpeg"}}, {"GIF-files", {"*.gif"}},
      {"PNG-files", {"*.PNG"}},            {"All files", {"*.*"}},
  };
  return filters;
}

// The parameter, expanded at the moment a command uses it.
std::string Param(TBAction& action) { return action.ExpandVariables(action.Parameter); }

// Any state other than maximized, minimized included, becomes maximized; only a maximized window
// goes back to normal.
void ToggleMaximized(IWindow& window) {
  window.SetState(window.GetState() == WindowState::Maximized ? WindowState::Normal
                                                              : WindowState::Maximized);
}

// A built-in command: its name, what its parameter is for authors ("" when
// it takes none), and what it does. The dispatch and the authors'
// reference both read these tables, so neither can miss a command.
template <class T>
struct CommandSpec {
  // Matched against Command= with ==, so the spelling and letter case must be exact.
  std::string_view name;
  std::string_view parameter;
  // A lambda without captures converts to this plain function pointer, which is what lets each
  // table entry write its action inline.
  void (*run)(T&, TBAction&);
};

// Runs the first entry whose name equals the action's Command and reports whether one matched;
// with a duplicated name only the earlier entry ever runs. False lets the caller try another
// table, as TBMainWeb::RunCommand does.
template <class T, std::size_t N>
bool RunFrom(const CommandSpec<T> (&table)[N], T& target, TBAction& action) {
  for (const auto& command : table) {
    if (command.name == action.Command) {
      command.run(target, action);
      return true;
    }
  }
  return false;
}

// Appends one CommandDoc per entry in table order under the given target; the views point into the
// static tables and literals, so they outlive the returned vector.
template <class T, std::size_t N>
void ListFrom(const CommandSpec<T> (&table)[N], std::string_view target, std::vector<CommandDoc>& out) {
  for (const auto& command : table) out.push_back({target, command.name, command.parameter});
}

using H = TQXBuilder;
// Commands of the host window, run only for Target=Main Dialog. Max and Restore set a fixed state,
// while Maximize and Max/Restore both toggle.
const CommandSpec<TQXBuilder> kMainWindowCommands[] = {
    {"Change State", "state[,width,height]; free panels are not moved", [](H& h, TBAction& a) { h.ChangeState(Param(a)); }},
    {"Exec Program", "program and arguments", [](H& h, TBAction& a) { ExecProgram(h.Platform().Shell(), Param(a)); }},
    {"Exit", "", [](H& h, TBAction&) { h.CloseHost(); }},
    {"Max", "", [](H& h, TBAction&) { h.Window().SetState(WindowState::Maximized); }},
    {"Maximize", "", [](H& h, TBAction&) { ToggleMaximized(h.Window()); }},
    {"Max/Restore", "", [](H& h, TBAction&) { ToggleMaximized(h.Window()); }},
    {"Minimize", "", [](H& h, TBAction&) { h.Platform().MinimizeApplication(); }},
    {"Move", "", [](H& h, TBAction&) { h.Window().StartMoveDrag(); }},
    {"Resize", "", [](H& h, TBAction&) { h.Window().StartResizeDrag(); }},
    {"Restore", "", [](H& h, TBAction&) { h.Window().SetState(WindowState::Normal); }},
    {"Set State", "state[,width,height]", [](H& h, TBAction& a) { h.SetState(Param(a)); }},
    {"Show Addressbook", "", [](H& h, TBAction&) { OpenClient(h.Platform().Shell(), "Contacts", false); }},
    {"Show Calendar", "", [](H& h, TBAction&) { OpenClient(h.Platform().Shell(), "Calendar", true); }},
    {"Show Internet Call", "", [](H& h, TBAction&) { OpenClient(h.Platform().Shell(), "Internet Call", true); }},
    {"Show Mail Client", "", [](H& h, TBAction&) { OpenClient(h.Platform().Shell(), "Mail", true); }},
    {"Show News Client", "", [](H& h, TBAction&) { OpenClient(h.Platform().Shell(), "News", true); }},
};

// Commands both kinds of web view know.
struct WebTarget {
  // Both references are borrowed for one dispatch: RunCommand builds the struct on its stack and
  // it never outlives that call.
  TQXBuilder& host;
  IBrowser& browser;
};
using W = WebTarget;
// Shared by the main view and the tool views; BuiltInCommands lists it twice, once under each
// target.
const CommandSpec<WebTarget> kCommonWebCommands[] = {
    {"Back", "", [](W& w, TBAction&) { w.browser.GoBack(); }},
    {"Forward", "", [](W& w, TBAction&) { w.browser.GoForward(); }},
    {"Cancel", "", [](W& w, TBAction&) { w.browser.Stop(); }},
    {"Refresh", "", [](W& w, TBAction&) { w.browser.Refresh(); }},
    {"Homepage", "", [](W& w, TBAction&) { w.browser.GoHome(); }},
    {"Navigate to Target", "address", [](W& w, TBAction& a) { w.browser.Navigate(Param(a)); }},
    {"Navigate Local", "file below the project folder",
     [](W& w, TBAction& a) { w.browser.Navigate(ResolveLocalPath(w.host.BaseFolder() + Param(a))); }},
    {"Exec JavaScript", "script text", [](W& w, TBAction& a) { w.browser.Navigate("javascript:" + Param(a)); }},
    {"Open", "",
     [](W& w, TBAction&) {
       // When the dialog returns no file, nothing is navigated and the view keeps its page.
       if (auto file = w.host.Platform().Dialogs().OpenFile("Open", "htm", OpenFilters())) w.browser.Navigate(*file);
     }},
    {"Print", "", [](W& w, TBAction&) { w.browser.ExecDocumentCommand(DocumentCommand::Print, false); }},
    {"Save as", "", [](W& w, TBAction&) { w.browser.ExecDocumentCommand(DocumentCommand::SaveAs, true); }},
};

using M = TBMainWeb;
// Tried only after kCommonWebCommands found no match, so an entry here whose name also appears
// there would never run.
const CommandSpec<TBMainWeb> kMainWebCommands[] = {
    {"Navigate Silent", "address", [](M& m, TBAction& a) { m.Browser().Navigate(Param(a)); }},
    {"Zoom", "zoom step (whole number, clamped to the view's range)",
     [](M& m, TBAction& a) {
       const int wanted = StrToInt(Param(a));
       const ZoomRange range = m.Browser().GetZoomRange();
       // std::max keeps the upper bound at least the lower one, since std::clamp needs low not
       // above high: a range reported as 10..4 becomes 10..10, and a wanted 7 with a range 1..5
       // sets 5.
       m.Browser().SetZoom(std::clamp(wanted, range.low, std::max(range.low, range.high)));
     }},
    {"Favorites", "",
     [](M& m, TBAction&) {
       // Toggles the favourites pane: a width above zero means it is shown, so it is closed;
       // otherwise it opens at width 150.
       IWebPanel& panel = m.Host().WebPanel();
       if (panel.FavoritesWidth() > 0) {
         panel.SetFavoritesWidth(0, 0);
       } else {
         panel.SetFavoritesWidth(150, 3);
       }
     }},
    {"Add to Favorites", "", [](M& m, TBAction&) { AddFavorite(FavoritesFolder(), m.LastTitle, m.Browser().LocationURL()); }},
    {"Organize Favorites", "",
     [](M& m, TBAction&) {
       // The favourites are plain files: the file manager organises them.
       const std::string folder = FavoritesFolder();
       // The folder is opened only when MakeFavoritesFolder reports success.
       if (MakeFavoritesFolder(folder)) m.Host().Platform().Shell().OpenDefault(folder);
     }},
    {"Print Setup", "", [](M& m, TBAction&) { m.Browser().ExecDocumentCommand(DocumentCommand::Print, true); }},
    {"Page Setup", "", [](M& m, TBAction&) { m.Browser().ExecDocumentCommand(DocumentCommand::PageSetup, true); }},
    {"Properties", "", [](M& m, TBAction&) { m.Browser().ExecDocumentCommand(DocumentCommand::Properties, true); }},
    {"Copy", "", [](M& m, TBAction&) { m.Browser().ExecDocumentCommand(DocumentCommand::Copy, false); }},
    {"Select all", "", [](M& m, TBAction&) { m.Browser().ExecDocumentCommand(DocumentCommand::SelectAll, false); }},
    {"Find", "", [](M& m, TBAction&) { m.Browser().ExecDocumentCommand(DocumentCommand::Find, true); }},
    {"Options", "", [](M& m, TBAction&) { m.Browser().ExecDocumentCommand(DocumentCommand::Options, true); }},
    {"Search", "", [](M& m, TBAction&) { m.Browser().GoSearch(); }},
};

const CommandSpec<TBPanel> kPanelCommands[] = {
    {"Move", "", [](TBPanel& p, TBAction&) { p.StartDrag(); }},
    {"Show", "", [](TBPanel& p, TBAction&) { p.Show(); }},
    {"Hide", "", [](TBPanel& p, TBAction&) { p.Hide(); }},
};

const CommandSpec<TBEdit> kEditCommands[] = {
    {"Navigate", "", [](TBEdit& e, TBAction&) {
       // Only edit fields whose Style starts with "Add" navigate; for the others the command does
       // nothing, yet RunFrom still reports it as handled.
       if (StartsWith(e.Style(), "Add")) e.NavigateCommand();
     }},
    {"Set Text", "text", [](TBEdit& e, TBAction& a) { e.SetTextCommand(Param(a)); }},
};

}  // namespace

// The target is compared exactly; on a mismatch no table is searched and false is returned.
bool TBMainDialog::RunCommand(TBAction& action) {
  return action.Target == "Main Dialog" && RunFrom(kMainWindowCommands, Host(), action);
}

// The common table is tried first, then the main-only one; the || stops at the first table that
// handles the command.
bool TBMainWeb::RunCommand(TBAction& action) {
  if (action.Target != "Main Web") return false;
  WebTarget web{Host(), Browser()};
  return RunFrom(kCommonWebCommands, web, action) || RunFrom(kMainWebCommands, *this, action);
}

// No target name is checked here, and the held start page is opened before any lookup, so even a
// command that matches nothing causes it.
bool TBToolWeb::RunCommand(TBAction& action) {
  // What the view is told comes after its start page, as if that had
  // been opened with the host.
  Host().OpenHeldStartPage(*this);
  WebTarget web{Host(), Browser()};
  // Tool views get only the common table, so main-only commands such as Zoom return false for
  // them.
  return RunFrom(kCommonWebCommands, web, action);
}

// Panels and edit fields check no target name here either; a false result means their table has no
// such command.
bool TBPanel::RunCommand(TBAction& action) { return RunFrom(kPanelCommands, *this, action); }

bool TBEdit::RunCommand(TBAction& action) { return RunFrom(kEditCommands, *this, action); }

// The order mirrors the dispatch (common web entries before the main-only ones for Main Web), and
// the reference prints its rows in this order.
std::vector<CommandDoc> BuiltInCommands() {
  std::vector<CommandDoc> out;
  ListFrom(kMainWindowCommands, "Main Dialog", out);
  ListFrom(kCommonWebCommands, "Main Web", out);
  ListFrom(kMainWebCommands, "Main Web", out);
  // The common web table appears again under Toolweb because tool views dispatch through it too.
  ListFrom(kCommonWebCommands, "Toolweb", out);
  ListFrom(kPanelCommands, "Panel", out);
  ListFrom(kEditCommands, "Edit", out);
  return out;
}

}  // namespace ambrelet
