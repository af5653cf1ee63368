#include "runtime/TBToolWeb.h"

#include <algorithm>
#include <cstdint>

#include "behaviour/TBHooks.h"
#include "platform/ports/IBrowser.h"
#include "platform/ports/Services.h"
#include "base/Text.h"
#include "runtime/Placement.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TQXBuilder.h"
#include "runtime/TZOrderer.h"
#include "runtime/WebViewEvents.h"

namespace ambrelet {

TBToolWeb::TBToolWeb(TQXBuilder& owner)
    : TBVisual(owner),
      Browser_(owner.Platform().CreateBrowser()),
      Timer_(owner.Platform().CreateTimer()),
      Hooks_(&owner.CreateObject<TBHooks>()),
      Events_(std::make_unique<WebViewEvents>(owner, *this)) {
  Browser_->SetParent(nullptr);
  Browser_->SetAnchors(kDefaultAnchors);
  Browser_->SetAnnounceNewWindows(false);
  Browser_->SetPrintHeaderFooter("&w&bPage &p of &P", "");
  Browser_->SetEventHandler(Events_.get());
  Timer_->SetEnabled(false);
  Timer_->SetHandler([this] { Browser_->Refresh(); });
}

TBToolWeb::~TBToolWeb() {
  Timer_->SetEnabled(false);
  Timer_->SetHandler(nullptr);
  Browser_->SetEventHandler(nullptr);
}

bool TBToolWeb::ReadNestedBlock(const Lines& lines, std::size_t& index, int mode) {
  if (lines[index] == "Object=Hooks") {
    Hooks_->LoadBlock(lines, index, mode);
    return true;
  }
  return TBControl::ReadNestedBlock(lines, index, mode);
}

void TBToolWeb::ReadKey(const std::string& line, int mode) {
  const std::string key = KeyOf(line);
  const std::string value = ValueOf(line);
  TQXBuilder& host = Host();
  if (key == "Name" && mode == kLoadMode) {
    ViewName_ = value;
    host.Objects().Add(value, this);
  }
  if (key == "Parent" && mode == kLoadMode) {
    if (IWidget* parent = host.FindControl(value)) Browser_->SetParent(parent);
  }
  if (key == "Top") Top = StrToInt(value);
  if (key == "Left") Left = StrToInt(value);
  if (key == "Width") Width = StrToInt(value);
  if (key == "Height") Height = StrToInt(value);
  if (key == "Reload") {
    const std::int64_t seconds = StrToInt(value);
    // A huge number of seconds is as good as never.
    const std::int64_t ms = std::min<std::int64_t>(seconds * 1000, INT32_MAX);
    if (seconds > 0) Timer_->SetInterval(static_cast<int>(ms));
    Timer_->SetEnabled(seconds > 0);
  }
  if (key == "Startpage") Startpage = value;
  if (key == "ZOrder") host.ZOrderer().AddControl(Browser_.get(), StrToInt(value));
  if (key == "Forward") Forward = FlagOf(value);
  if (key == "Alignment") {
    Alignment = value;
    Browser_->SetAnchors(AnchorsFromAlignment(value));
  }
  if (key == "Visible") {
    Visible = FlagOf(value);
    Browser_->SetVisible(Visible);
  }
  if (key == "ScrollBars") {
    ScrollBars = FlagOf(value);
    Browser_->SetScrollBars(ScrollBars);
  }
}

bool TBToolWeb::SitsOnHost() const {
  return Browser_->Parent() == static_cast<IWidget*>(&Host().Window());
}

void TBToolWeb::ApplyToolWebBounds() {
  TQXBuilder& host = Host();
  const Size delta = host.SkinDelta();
  const Rect window = host.Window().GetBounds();
  const TBMainDialog& dialog = host.MainDialog();
  const Anchors anchors = Browser_->GetAnchors();
  const AxisPlacement x = PlaceOnAxis(anchors & kAnchorLeft, anchors & kAnchorRight, Left, Width,
                                      delta.width, dialog.Width, window.Width());
  const AxisPlacement y = PlaceOnAxis(anchors & kAnchorTop, anchors & kAnchorBottom, Top, Height,
                                      delta.height, dialog.Height, window.Height());
  Browser_->SetBounds(Rect::FromBounds(x.pos, y.pos, x.size, y.size));
}

}  // namespace ambrelet
