#pragma once
// The only way to the web engine: navigation, history, document commands,
// settings, and the events a page causes.

#include <string>

#include "platform/ports/Widgets.h"

namespace ambrelet {

class IBrowser;

// Commands on the current document. The dialogs are the engine's own.
enum class DocumentCommand {
  Print,        // with or without a prompt
  PageSetup,
  SaveAs,
  Properties,
  Copy,
  SelectAll,
  Find,
  Options,
};

// Which history command became possible or impossible.
enum class HistoryCommand { Forward = 1, Back = 2 };

// The frame name of a navigation whose frame the engine cannot tell yet;
// OnOwnNavigation follows when it turns out to be the view's own.
inline constexpr const char* kUndecidedFrame = "<undecided>";

// Events of one browser. Every argument a handler may change is passed by
// reference.
class IBrowserEvents {
 public:
  virtual ~IBrowserEvents() = default;
  // An address is about to be opened in the view or in one of its frames
  // (frame_name empty for the view's own navigation, kUndecidedFrame when
  // the engine cannot tell yet).
  virtual void OnBeforeNavigate(IBrowser& /*sender*/, const std::string& /*url*/,
                                const std::string& /*frame_name*/, bool& /*cancel*/) {}
  // A navigation reported with kUndecidedFrame is the view's own (its main
  // frame is about to show url). Setting cancel keeps the view's page.
  virtual void OnOwnNavigation(IBrowser& /*sender*/, const std::string& /*url*/, bool& /*cancel*/) {}
  // A page asks for a new window. Leave both unchanged to let the system
  // browser open it; set target to a browser to open it there.
  virtual void OnNewWindow(IBrowser& /*sender*/, const std::string& /*url*/,
                           IBrowser*& /*target*/, bool& /*cancel*/) {}
  virtual void OnTitleChange(IBrowser& /*sender*/, const std::string& /*title*/) {}
  virtual void OnStatusTextChange(IBrowser& /*sender*/, const std::string& /*text*/) {}
  // Reported only when the value changes.
  virtual void OnCommandStateChange(IBrowser& /*sender*/, HistoryCommand /*command*/,
                                    bool /*enabled*/) {}
  virtual void OnNavigateComplete(IBrowser& /*sender*/, const std::string& /*url*/) {}
  virtual void OnDocumentComplete(IBrowser& /*sender*/, const std::string& /*url*/) {}
  virtual void OnToolBar(IBrowser& /*sender*/, bool /*visible*/) {}
  virtual void OnFullScreen(IBrowser& /*sender*/, bool /*on*/) {}
  virtual void OnWindowSetLeft(IBrowser& /*sender*/, int /*left*/) {}
  virtual void OnWindowSetTop(IBrowser& /*sender*/, int /*top*/) {}
  virtual void OnWindowSetWidth(IBrowser& /*sender*/, int /*width*/) {}
  virtual void OnWindowSetHeight(IBrowser& /*sender*/, int /*height*/) {}
  // A page script closes its window.
  virtual void OnWindowClosing(IBrowser& /*sender*/, bool& /*cancel*/) {}
};

// Who is calling through the script bridge, as the browser knows it (never
// as the page reports itself).
struct ExternalCaller {
  // The view's committed address.
  std::string page_url;
  // One number per committed page of any view; a refusal is reported once
  // per page.
  unsigned long long page_serial = 0;
  // The call came from the view's top frame: the injected top-frame script
  // made it with the view's current secret, and the engine named the
  // page's own origin as the requester.
  bool top_frame = false;
};

// The outcome of one call, as the page's script sees it.
struct ExternalResult {
  enum class Status {
    Done,     // text is QX2GetValue's value (empty for QX2Command)
    Refused,  // the caller may not call: nothing ran, nothing was read
    Failed,   // the call itself failed; text says why
  };
  Status status = Status::Refused;
  std::string text;
};

// Answers of the script bridge (window.external).
class IExternalHandler {
 public:
  virtual ~IExternalHandler() = default;
  virtual ExternalResult QX2Command(const ExternalCaller& caller, const std::string& text) = 0;
  virtual ExternalResult QX2GetValue(const ExternalCaller& caller, const std::string& text) = 0;
};

struct ZoomRange {
  int low = 0;
  int high = 4;
};

class IBrowser : public IControl {
 public:
  virtual void SetEventHandler(IBrowserEvents* events) = 0;
  virtual void SetExternalHandler(IExternalHandler* handler) = 0;

  // Any address, local file or "javascript:" text.
  virtual void Navigate(const std::string& url) = 0;
  virtual void GoBack() = 0;
  virtual void GoForward() = 0;
  virtual void GoHome() = 0;
  virtual void GoSearch() = 0;
  virtual void Stop() = 0;
  virtual void Refresh() = 0;
  // The address now shown.
  virtual std::string LocationURL() const = 0;

  virtual void ExecDocumentCommand(DocumentCommand command, bool prompt) = 0;
  virtual ZoomRange GetZoomRange() const = 0;
  virtual void SetZoom(int level) = 0;

  // Settings, applied from the next document on.
  virtual void SetUserAgent(const std::string& agent) = 0;
  virtual void SetRegisterAsBrowser(bool registered) = 0;
  virtual void SetScrollBars(bool shown) = 0;
  virtual void SetAnnounceNewWindows(bool announce) = 0;
  virtual void SetPrintHeaderFooter(const std::string& header, const std::string& footer) = 0;
  // The one folder whose files the view may load (file: addresses of every
  // frame, script and picture); any other local file is refused. Set once,
  // before the first navigation.
  virtual void SetFileFolder(const std::string& folder) = 0;
};

}  // namespace ambrelet
