#pragma once
// The decisions taken on the events of one web view's browser: scans,
// address bars, title and status labels, history buttons, new windows and
// the page's requests to move, size or close the host window.

#include <string>

#include "platform/ports/IBrowser.h"

namespace ambrelet {

class TQXBuilder;
class TBMainWeb;
class TBToolWeb;
class TBHooks;

class WebViewEvents : public IBrowserEvents {
 public:
  // The main web view: handles every event of the host's browser.
  WebViewEvents(TQXBuilder& host, TBMainWeb& view);
  // An additional web view: new windows are always refused, window requests
  // of its pages are left alone.
  WebViewEvents(TQXBuilder& host, TBToolWeb& view);

  void OnBeforeNavigate(IBrowser& sender, const std::string& url, const std::string& frame_name,
                        bool& cancel) override;
  void OnOwnNavigation(IBrowser& sender, const std::string& url, bool& cancel) override;
  void OnNewWindow(IBrowser& sender, const std::string& url, IBrowser*& target,
                   bool& cancel) override;
  void OnTitleChange(IBrowser& sender, const std::string& title) override;
  void OnStatusTextChange(IBrowser& sender, const std::string& text) override;
  void OnCommandStateChange(IBrowser& sender, HistoryCommand command, bool enabled) override;
  void OnNavigateComplete(IBrowser& sender, const std::string& url) override;
  void OnDocumentComplete(IBrowser& sender, const std::string& url) override;
  void OnToolBar(IBrowser& sender, bool visible) override;
  void OnFullScreen(IBrowser& sender, bool on) override;
  void OnWindowSetLeft(IBrowser& sender, int left) override;
  void OnWindowSetTop(IBrowser& sender, int top) override;
  void OnWindowSetWidth(IBrowser& sender, int width) override;
  void OnWindowSetHeight(IBrowser& sender, int height) override;
  void OnWindowClosing(IBrowser& sender, bool& cancel) override;

  bool IsMainView() const { return main_ != nullptr; }

 private:
  TBHooks& Hooks() const;
  // What a navigation that is the view's own does after the scans:
  // forwarding, the first-navigation mark, address bars.
  void OwnNavigation(IBrowser& sender, const std::string& url, bool& cancel);

  TQXBuilder& host_;
  TBMainWeb* main_ = nullptr;
  TBToolWeb* tool_ = nullptr;
};

}  // namespace ambrelet
