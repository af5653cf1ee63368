#pragma once
// The main web view, standing for the host's browser inside its web panel.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/ports/IBrowser.h"
#include "project/KeyReader.h"
#include "runtime/TBVisual.h"

namespace ambrelet {

class TBHooks;
class WebViewEvents;

class TBMainWeb : public TBVisual {
 public:
  // Its block name in ObjectKinds.
  static constexpr std::string_view kBlock = "Web";

  explicit TBMainWeb(TQXBuilder& owner);
  ~TBMainWeb() override;

  void ReadKey(const std::string& line, int mode) override;
  // One reader per key of the kind's description.
  static std::span<const KeyReader<TBMainWeb>> KeyReaders();
  IWidget* OfferedControl() const override { return &Browser(); }
  IBrowser* OfferedBrowser() const override { return &Browser(); }
  void StateFollowUp() override { ApplyMainWebBounds(); }
  // Actions name it "Main Web"; so does a screen reader.
  void LoadFollowUp() override { Browser().SetAccessible(AccessibleRole::WebView, "Main Web"); }
  std::optional<std::string> PropertyValue(const std::string& property) const override;
  bool RunCommand(TBAction& action) override;

  IBrowser& Browser() const;
  TBHooks& Hooks() const { return *Hooks_; }
  WebViewEvents& Events() const { return *Events_; }

  // Places the web panel and the browser, keeping their margins to the
  // skin's edges when the host window is larger than its picture.
  void ApplyMainWebBounds();

  std::string Startpage;
  std::string UserAgent;
  bool Visible = true;
  bool ScrollBars = true;
  int Top = 0;
  int Left = 0;
  int Width = 0;
  int Height = 0;
  std::string NewWindow;
  // Origins whose pages may use the script bridge besides the project's
  // own files and the start pages' origins ("TrustedOrigins", load mode).
  std::vector<std::string> TrustedOrigins;
  // What pages may ask for (PagePermission bits, "Permissions", load mode).
  unsigned Permissions = 0;
  // The application does not start where the web process sandbox cannot
  // ("Sandbox=Required", load mode).
  bool SandboxRequired = false;
  std::string LastTitle;
  std::string LastStatus;
  // Set when the host opens the start page, cleared by the view's next
  // top-level navigation decision (which is the start page's).
  bool StartNavigation = false;

 protected:
  TBHooks* ScansToRead() override { return Hooks_; }

 private:
  TBHooks* Hooks_;  // owned by the host window
  std::unique_ptr<WebViewEvents> Events_;
};

}  // namespace ambrelet
