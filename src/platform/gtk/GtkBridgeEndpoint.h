#pragma once
// The endpoint behind window.external: the custom scheme "ambrelet-bridge"
// that the page script's synchronous requests reach, answered on the
// user-interface thread. One PageBridge per browser tells who is calling
// from what the engine knows: the view's committed address, the origin the
// engine names for the requesting frame, and the secret it gave the page's
// top-frame script. The runtime's handler decides and answers.

#include <webkit2/webkit2.h>

#include <string>

#include "platform/ports/IBrowser.h"

namespace ambrelet::gtk {

class PageBridge {
 public:
  PageBridge();
  ~PageBridge();
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

  void SetHandler(IExternalHandler* handler) { handler_ = handler; }
  // The view whose requests this bridge answers (nullptr: none).
  void Attach(WebKitWebView* view);
  // A new page was committed in the view: a new page number, and the
  // secret of the page before is void.
  void OnCommitted(const std::string& address);
  // A QX2Command sent as a message by the top frame's bridge script while
  // its page is being left (no request can be made then). It runs when
  // secret is still the view's current page's.
  void AnswerMessage(const std::string& secret, const std::string& text);
  // A page's call is being answered now (its web process waits for it).
  static bool Answering();

 private:
  static void OnRequest(WebKitURISchemeRequest* request, gpointer);
  void Answer(WebKitURISchemeRequest* request);

  IExternalHandler* handler_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string committed_;
  unsigned long long page_serial_ = 0;
  std::string secret_;
  bool secret_given_ = false;
};

}  // namespace ambrelet::gtk
