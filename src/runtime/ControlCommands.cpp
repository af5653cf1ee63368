// The built-in commands of the visible kinds (TBControl::RunCommand).

#include <algorithm>
#include <vector>

#include "base/Favorites.h"
#include "base/Text.h"
#include "behaviour/ExecProgram.h"
#include "behaviour/OpenClient.h"
#include "behaviour/TBAction.h"
#include "platform/ports/IPlatform.h"
#include "runtime/TBEdit.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBPanel.h"
#include "runtime/TBToolWeb.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

namespace {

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

void ToggleMaximized(IWindow& window) {
  window.SetState(window.GetState() == WindowState::Maximized ? WindowState::Normal
                                                              : WindowState::Maximized);
}

bool MainWindowCommand(TQXBuilder& host, TBAction& action) {
  const std::string& command = action.Command;
  IShell& shell = host.Platform().Shell();
  if (command == "Change State") {
    host.ChangeState(Param(action));
  } else if (command == "Exec Program") {
    ExecProgram(shell, Param(action));
  } else if (command == "Exit") {
    host.CloseHost();
  } else if (command == "Max") {
    host.Window().SetState(WindowState::Maximized);
  } else if (command == "Maximize" || command == "Max/Restore") {
    ToggleMaximized(host.Window());
  } else if (command == "Minimize") {
    host.Platform().MinimizeApplication();
  } else if (command == "Move") {
    host.Window().StartMoveDrag();
  } else if (command == "Resize") {
    host.Window().StartResizeDrag();
  } else if (command == "Restore") {
    host.Window().SetState(WindowState::Normal);
  } else if (command == "Set State") {
    host.SetState(Param(action));
  } else if (command == "Show Addressbook") {
    OpenClient(shell, "Contacts", false);
  } else if (command == "Show Calendar") {
    OpenClient(shell, "Calendar", true);
  } else if (command == "Show Internet Call") {
    OpenClient(shell, "Internet Call", true);
  } else if (command == "Show Mail Client") {
    OpenClient(shell, "Mail", true);
  } else if (command == "Show News Client") {
    OpenClient(shell, "News", true);
  } else {
    return false;
  }
  return true;
}

// Commands both kinds of web view know. Answers false for any other.
bool CommonWebCommand(TQXBuilder& host, IBrowser& browser, TBAction& action) {
  const std::string& command = action.Command;
  if (command == "Back") {
    browser.GoBack();
  } else if (command == "Forward") {
    browser.GoForward();
  } else if (command == "Cancel") {
    browser.Stop();
  } else if (command == "Refresh") {
    browser.Refresh();
  } else if (command == "Homepage") {
    browser.GoHome();
  } else if (command == "Navigate to Target") {
    browser.Navigate(Param(action));
  } else if (command == "Navigate Local") {
    browser.Navigate(ResolveLocalPath(host.BaseFolder() + Param(action)));
  } else if (command == "Exec JavaScript") {
    browser.Navigate("javascript:" + Param(action));
  } else if (command == "Open") {
    if (auto file = host.Platform().Dialogs().OpenFile("Open", "htm", OpenFilters())) {
      browser.Navigate(*file);
    }
  } else if (command == "Print") {
    browser.ExecDocumentCommand(DocumentCommand::Print, false);
  } else if (command == "Save as") {
    browser.ExecDocumentCommand(DocumentCommand::SaveAs, true);
  } else {
    return false;
  }
  return true;
}

bool MainWebCommand(TQXBuilder& host, TBAction& action) {
  TBMainWeb& view = host.MainWeb();
  IBrowser& browser = view.Browser();
  if (CommonWebCommand(host, browser, action)) return true;
  const std::string& command = action.Command;
  if (command == "Navigate Silent") {
    browser.Navigate(Param(action));
  } else if (command == "Zoom") {
    const int wanted = StrToInt(Param(action));
    const ZoomRange range = browser.GetZoomRange();
    browser.SetZoom(std::clamp(wanted, range.low, std::max(range.low, range.high)));
  } else if (command == "Favorites") {
    IWebPanel& panel = host.WebPanel();
    if (panel.FavoritesWidth() > 0) {
      panel.SetFavoritesWidth(0, 0);
    } else {
      panel.SetFavoritesWidth(150, 3);
    }
  } else if (command == "Add to Favorites") {
    AddFavorite(FavoritesFolder(), view.LastTitle, browser.LocationURL());
  } else if (command == "Organize Favorites") {
    // The favourites are plain files: the file manager organises them.
    const std::string folder = FavoritesFolder();
    if (MakeFavoritesFolder(folder)) host.Platform().Shell().OpenDefault(folder);
  } else if (command == "Print Setup") {
    browser.ExecDocumentCommand(DocumentCommand::Print, true);
  } else if (command == "Page Setup") {
    browser.ExecDocumentCommand(DocumentCommand::PageSetup, true);
  } else if (command == "Properties") {
    browser.ExecDocumentCommand(DocumentCommand::Properties, true);
  } else if (command == "Copy") {
    browser.ExecDocumentCommand(DocumentCommand::Copy, false);
  } else if (command == "Select all") {
    browser.ExecDocumentCommand(DocumentCommand::SelectAll, false);
  } else if (command == "Find") {
    browser.ExecDocumentCommand(DocumentCommand::Find, true);
  } else if (command == "Options") {
    browser.ExecDocumentCommand(DocumentCommand::Options, true);
  } else if (command == "Search") {
    browser.GoSearch();
  } else {
    return false;
  }
  return true;
}

}  // namespace

bool TBMainDialog::RunCommand(TBAction& action) {
  return action.Target == "Main Dialog" && MainWindowCommand(Host(), action);
}

bool TBMainWeb::RunCommand(TBAction& action) {
  return action.Target == "Main Web" && MainWebCommand(Host(), action);
}

bool TBToolWeb::RunCommand(TBAction& action) {
  return CommonWebCommand(Host(), Browser(), action);
}

bool TBPanel::RunCommand(TBAction& action) {
  const std::string& command = action.Command;
  if (command == "Move") StartDrag();
  if (command == "Show") Show();
  if (command == "Hide") Hide();
  return true;
}

bool TBEdit::RunCommand(TBAction& action) {
  if (action.Command == "Navigate") {
    if (StartsWith(Style(), "Add")) NavigateCommand();
  } else if (action.Command == "Set Text") {
    SetTextCommand(Param(action));
  }
  return true;
}

}  // namespace ambrelet
