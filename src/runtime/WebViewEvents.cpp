#include "runtime/WebViewEvents.h"

namespace ambrelet {

WebViewEvents::WebViewEvents(TQXBuilder& host, TBMainWeb& view) : host_(host), main_(&view) {}
WebViewEvents::WebViewEvents(TQXBuilder& host, TBToolWeb& view) : host_(host), tool_(&view) {}

void WebViewEvents::OnBeforeNavigate(IBrowser&, const std::string&, const std::string&, bool&) {}
void WebViewEvents::OnNewWindow(IBrowser&, const std::string&, IBrowser*&, bool& cancel) {
  if (tool_ != nullptr) cancel = true;
}
void WebViewEvents::OnTitleChange(IBrowser&, const std::string&) {}
void WebViewEvents::OnStatusTextChange(IBrowser&, const std::string&) {}
void WebViewEvents::OnCommandStateChange(IBrowser&, HistoryCommand, bool) {}
void WebViewEvents::OnNavigateComplete(IBrowser&, const std::string&) {}
void WebViewEvents::OnDocumentComplete(IBrowser&, const std::string&) {}
void WebViewEvents::OnToolBar(IBrowser&, bool) {}
void WebViewEvents::OnFullScreen(IBrowser&, bool) {}
void WebViewEvents::OnWindowSetLeft(IBrowser&, int) {}
void WebViewEvents::OnWindowSetTop(IBrowser&, int) {}
void WebViewEvents::OnWindowSetWidth(IBrowser&, int) {}
void WebViewEvents::OnWindowSetHeight(IBrowser&, int) {}
void WebViewEvents::OnWindowClosing(IBrowser&, bool&) {}

}  // namespace ambrelet
