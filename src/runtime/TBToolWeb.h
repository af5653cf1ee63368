#pragma once
// An additional web view with a browser of its own, on the host window or
// on a panel, optionally reloading itself.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "platform/ports/Geometry.h"
#include "platform/ports/IBrowser.h"
#include "platform/ports/Services.h"
#include "project/KeyReader.h"
#include "runtime/TBVisual.h"

namespace ambrelet {

class TBHooks;
class WebViewEvents;

class TBToolWeb : public TBVisual {
 public:
  // Its block name in ObjectKinds.
  static constexpr std::string_view kBlock = "Toolweb";

  explicit TBToolWeb(TQXBuilder& owner);
  ~TBToolWeb() override;

  void ReadKey(const std::string& line, int mode) override;
  // One reader per key of the kind's description.
  static std::span<const KeyReader<TBToolWeb>> KeyReaders();
  IWidget* OfferedControl() const override { return Browser_.get(); }
  IBrowser* OfferedBrowser() const override { return Browser_.get(); }
  void StateFollowUp() override;
  void LoadFollowUp() override { Browser_->SetAccessible(AccessibleRole::WebView, ViewName_); }
  std::optional<std::string> PropertyValue(const std::string& property) const override;
  bool RunCommand(TBAction& action) override;

  IBrowser& Browser() const { return *Browser_; }
  TBHooks& Hooks() const { return *Hooks_; }
  WebViewEvents& Events() const { return *Events_; }
  ITimer& ReloadTimer() const { return *Timer_; }
  // From the Name key; the base Name stays empty.
  const std::string& ViewName() const { return ViewName_; }
  // True when the browser sits directly on the host window.
  bool SitsOnHost() const;

  // Anchored placement on the host window after a state.
  void ApplyToolWebBounds();

  std::string Startpage;
  bool Forward = false;
  bool FirstNavigation = false;
  int Top = 0;
  int Left = 0;
  int Width = 0;
  int Height = 0;
  std::string Alignment;
  bool ScrollBars = false;
  bool Visible = false;
  std::string LastTitle;
  std::string LastStatus;
  // As for the main view: the start page's decision is still to come.
  bool StartNavigation = false;

  // A start page the host holds back while the view is out of sight.
  void HoldStartPage(const std::string& address) { held_start_page_ = address; }
  bool HoldsStartPage() const { return held_start_page_.has_value(); }
  std::optional<std::string> TakeHeldStartPage() { return std::exchange(held_start_page_, std::nullopt); }

 protected:
  TBHooks* ScansToRead() override { return Hooks_; }

 private:
  std::unique_ptr<IBrowser> Browser_;
  std::unique_ptr<ITimer> Timer_;
  TBHooks* Hooks_;  // owned by the host window
  std::unique_ptr<WebViewEvents> Events_;
  std::string ViewName_;
  std::optional<std::string> held_start_page_;
};

}  // namespace ambrelet
