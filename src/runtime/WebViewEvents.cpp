#include "runtime/WebViewEvents.h"

#include <exception>
#include <string>
#include <utility>

#include "base/Trace.h"
#include "behaviour/TBAction.h"
#include "behaviour/TBHooks.h"
#include "platform/ports/IPlatform.h"
#include "runtime/TBButton.h"
#include "runtime/TBEdit.h"
#include "runtime/TBLabel.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBMainWeb.h"
#include "runtime/TBToolWeb.h"
#include "runtime/TQXBuilder.h"
#include "runtime/VisibleKinds.h"

namespace ambrelet {

namespace {

void ShowInLabels(const TQXBuilder& host, const char* style, const std::string& text) {
  ForEachOfKind<TBLabel>(host.Objects(), [&](TBLabel& label) {
    if (label.Style() == style) label.ShowText(text);
  });
}

// The handlers run inside the web engine's callbacks: an error raised by a
// state or a new host ends the handler, never the program; the trace
// names it.
template <class F>
void Guarded(const char* event, F&& body) noexcept {
  try {
    body();
  } catch (const std::exception& error) {
    if (trace::Tracing()) trace::Write("failed", std::string(event) + ": " + error.what());
  } catch (...) {
    if (trace::Tracing()) trace::Write("failed", std::string(event) + ": unknown error");
  }
}

}  // namespace

WebViewEvents::WebViewEvents(TQXBuilder& host, TBMainWeb& view) : host_(host), main_(&view) {}
WebViewEvents::WebViewEvents(TQXBuilder& host, TBToolWeb& view) : host_(host), tool_(&view) {}

TBHooks& WebViewEvents::Hooks() const { return main_ ? main_->Hooks() : tool_->Hooks(); }

void WebViewEvents::OnBeforeNavigate(IBrowser& sender, const std::string& url,
                                     const std::string& frame_name, bool& cancel) {
  Guarded("OnBeforeNavigate", [&] {
    // The first top-level decision after the host opened the start page
    // is the start page's: the engine reports it only after the host has
    // finished opening the start pages.
    bool& start_pending = main_ ? main_->StartNavigation : tool_->StartNavigation;
    const bool start_page = frame_name.empty() && std::exchange(start_pending, false);
    if (main_) {
      main_->Hooks().ScanUrl(url, cancel, start_page);
    } else {
      tool_->Hooks().ScanUrl(url, cancel, true, start_page);
    }
    // Only the view's own navigations, never a named frame's, are
    // forwarded and reach the address bars. An engine that cannot tell the
    // frame yet reports the view's own ones later (OnOwnNavigation).
    if (!frame_name.empty()) return;
    OwnNavigation(sender, url, cancel);
  });
}

void WebViewEvents::OnOwnNavigation(IBrowser& sender, const std::string& url, bool& cancel) {
  Guarded("OnOwnNavigation", [&] { OwnNavigation(sender, url, cancel); });
}

void WebViewEvents::OwnNavigation(IBrowser& sender, const std::string& url, bool& cancel) {
  if (tool_ && !cancel) {
    if (tool_->Forward && !tool_->FirstNavigation) {
      host_.MainWeb().Browser().Navigate(url);
      cancel = true;
    }
    tool_->FirstNavigation = false;
  }
  if (cancel) return;
  ForEachOfKind<TBEdit>(host_.Objects(), [&](TBEdit& edit) {
    if (edit.BoundBrowser() != &sender) return;
    IEditControl* control = edit.Control();
    if (control == nullptr || control->Text() != url) edit.SetAddressText(url);
  });
}

void WebViewEvents::OnNewWindow(IBrowser& /*sender*/, const std::string& /*url*/,
                                IBrowser*& target, bool& cancel) {
  if (tool_) {
    cancel = true;
    return;
  }
  Guarded("OnNewWindow", [&] {
    const std::string& mode = main_->NewWindow;
    if (mode == "Cancel") {
      cancel = true;
    } else if (mode == "Allow") {
      if (TQXBuilder* further = host_.CreateFurtherHost()) {
        further->Web().SetRegisterAsBrowser(true);
        target = &further->Web();
      }
    } else if (mode == "Same Window") {
      target = &host_.Web();
    }
  });
}

void WebViewEvents::OnTitleChange(IBrowser& /*sender*/, const std::string& title) {
  Guarded("OnTitleChange", [&] {
    std::string& last = main_ ? main_->LastTitle : tool_->LastTitle;
    const bool same = title == last;
    Hooks().ScanTitle(title, last);
    if (!same) ShowInLabels(host_, "Page Title", title);
  });
}

void WebViewEvents::OnStatusTextChange(IBrowser& /*sender*/, const std::string& text) {
  Guarded("OnStatusTextChange", [&] {
    std::string& last = main_ ? main_->LastStatus : tool_->LastStatus;
    const bool same = text == last;
    const bool silent = Hooks().ScanStatus(text, last);
    if (!same && !silent) ShowInLabels(host_, "Status", text);
  });
}

void WebViewEvents::OnCommandStateChange(IBrowser& /*sender*/, HistoryCommand command,
                                         bool enabled) {
  const char* wanted = nullptr;
  if (command == HistoryCommand::Forward) wanted = "Forward";
  if (command == HistoryCommand::Back) wanted = "Back";
  if (wanted == nullptr) return;
  Guarded("OnCommandStateChange", [&] {
    const std::string target = main_ ? std::string("Main Web") : tool_->ViewName();
    ForEachOfKind<TBButton>(host_.Objects(), [&](TBButton& button) {
      const TBAction& action = button.PressAction();
      if (action.Target == target && action.Command == wanted) button.SetEnabled(enabled);
    });
  });
}

void WebViewEvents::OnNavigateComplete(IBrowser& /*sender*/, const std::string& /*url*/) {
  if (main_) Guarded("OnNavigateComplete", [&] { main_->ApplyMainWebBounds(); });
}

void WebViewEvents::OnDocumentComplete(IBrowser& /*sender*/, const std::string& /*url*/) {
  if (!main_) return;
  Guarded("OnDocumentComplete", [&] {
    main_->ApplyMainWebBounds();
    host_.MainPageLoaded();
  });
}

void WebViewEvents::OnToolBar(IBrowser& /*sender*/, bool visible) {
  if (!main_) return;
  Guarded("OnToolBar", [&] {
    const TBMainDialog& dialog = host_.MainDialog();
    host_.ChangeState(visible ? dialog.NormalState : dialog.PoppedState);
  });
}

void WebViewEvents::OnFullScreen(IBrowser& /*sender*/, bool on) {
  if (!main_) return;
  Guarded("OnFullScreen", [&] { host_.Window().SetState(on ? WindowState::Maximized : WindowState::Normal); });
}

void WebViewEvents::OnWindowSetLeft(IBrowser& /*sender*/, int left) {
  if (!main_) return;
  Guarded("OnWindowSetLeft", [&] {
    const Rect r = host_.Window().GetBounds();
    host_.Window().SetBounds(Rect::FromBounds(left, r.top, r.Width(), r.Height()));
  });
}

void WebViewEvents::OnWindowSetTop(IBrowser& /*sender*/, int top) {
  if (!main_) return;
  Guarded("OnWindowSetTop", [&] {
    const Rect r = host_.Window().GetBounds();
    host_.Window().SetBounds(Rect::FromBounds(r.left, top, r.Width(), r.Height()));
  });
}

// A page sizes its window: the web panel is to get the requested size, so
// the host window changes by the difference.
void WebViewEvents::OnWindowSetWidth(IBrowser& /*sender*/, int width) {
  if (!main_) return;
  Guarded("OnWindowSetWidth", [&] {
    const Rect r = host_.Window().GetBounds();
    const int w = r.Width() - host_.WebPanel().GetBounds().Width() + width;
    host_.Window().SetBounds(Rect::FromBounds(r.left, r.top, w, r.Height()));
  });
}

void WebViewEvents::OnWindowSetHeight(IBrowser& /*sender*/, int height) {
  if (!main_) return;
  Guarded("OnWindowSetHeight", [&] {
    const Rect r = host_.Window().GetBounds();
    const int h = r.Height() - host_.WebPanel().GetBounds().Height() + height;
    host_.Window().SetBounds(Rect::FromBounds(r.left, r.top, r.Width(), h));
  });
}

void WebViewEvents::OnWindowClosing(IBrowser& /*sender*/, bool& cancel) {
  if (!main_) return;
  // The browser never closes itself; the host closes with its exit sound
  // and saving.
  cancel = true;
  Guarded("OnWindowClosing", [&] { host_.CloseHost(); });
}

}  // namespace ambrelet
