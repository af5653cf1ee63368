#include "runtime/TBMainWeb.h"

#include "behaviour/TBHooks.h"
#include "platform/ports/IBrowser.h"
#include "base/Text.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TQXBuilder.h"
#include "runtime/TZOrderer.h"
#include "runtime/WebViewEvents.h"
#include "skin/KMediaList.h"

namespace ambrelet {

TBMainWeb::TBMainWeb(TQXBuilder& owner)
    : TBVisual(owner),
      Hooks_(&owner.CreateObject<TBHooks>()),
      Events_(std::make_unique<WebViewEvents>(owner, *this)) {
  Browser().SetEventHandler(Events_.get());
}

TBMainWeb::~TBMainWeb() { Browser().SetEventHandler(nullptr); }

IBrowser& TBMainWeb::Browser() const { return Host().Web(); }

bool TBMainWeb::ReadNestedBlock(const Lines& lines, std::size_t& index, int mode) {
  if (lines[index] == "Object=Hooks") {
    Hooks_->LoadBlock(lines, index, mode);
    return true;
  }
  return TBControl::ReadNestedBlock(lines, index, mode);
}

void TBMainWeb::ReadKey(const std::string& line, int /*mode*/) {
  const std::string key = KeyOf(line);
  const std::string value = ValueOf(line);
  TQXBuilder& host = Host();
  if (key == "Top") Top = StrToInt(value);
  if (key == "Left") Left = StrToInt(value);
  if (key == "Width") Width = StrToInt(value);
  if (key == "Height") Height = StrToInt(value);
  if (key == "Startpage") Startpage = value;
  if (key == "UserAgent") UserAgent = value;
  if (key == "NewWindow") NewWindow = value;
  if (key == "ZOrder") host.ZOrderer().AddControl(&host.Web(), StrToInt(value));
  if (key == "Visible") {
    Visible = FlagOf(value);
    host.WebPanel().SetVisible(Visible);
  }
  if (key == "ScrollBars") {
    ScrollBars = FlagOf(value);
    Browser().SetScrollBars(ScrollBars);
  }
}

void TBMainWeb::ApplyMainWebBounds() {
  TQXBuilder& host = Host();
  const std::string& bitmap = host.MainDialog().Bitmap;
  int dw = 0, dh = 0;
  if (!bitmap.empty()) {
    const Bitmap32& picture = Media().LookupPicture(bitmap);
    const Rect window = host.Window().GetBounds();
    dw = window.Width() - picture.Width();
    dh = window.Height() - picture.Height();
  }
  host.WebPanel().SetBounds(Rect::FromBounds(Left, Top, Width + dw, Height + dh));
  Browser().SetBounds(Rect::FromBounds(0, 0, Width + dw, Height + dh));
}

}  // namespace ambrelet
