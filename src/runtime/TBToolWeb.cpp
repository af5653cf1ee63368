/*
 * Builds an extra web view: its own browser, a reload timer that refreshes the page, hook scans
 * owned by the host, and an event sink. Keys are read through one static reader table, both at
 * load and from state blocks. After a state, StateFollowUp places the browser either by its
 * anchors on the host window or at its designed bounds.
 */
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
    : TBVisual(owner, kBlock),
      Browser_(owner.Platform().CreateBrowser()),
      Timer_(owner.Platform().CreateTimer()),
      Hooks_(&owner.CreateObject<TBHooks>()),
      Events_(std::make_unique<WebViewEvents>(owner, *this)) {
  // Unparented until the Parent key finds its control at load.
  Browser_->SetParent(nullptr);
  Browser_->SetAnchors(kDefaultAnchors);
  Browser_->SetFileFolder(owner.BaseFolder());
  Browser_->SetAnnounceNewWindows(false);
  Browser_->SetPrintHeaderFooter("&w&bPage &p of &P", "");
  Browser_->SetEventHandler(Events_.get());
  // Off until a Reload key with a positive number of seconds turns it on.
  Timer_->SetEnabled(false);
  Timer_->SetHandler([this] { Browser_->Refresh(); });
}

// Events_ is destroyed before Browser_ and Timer_, so the handlers are detached first and neither
// holds a callback into a destroyed object.
TBToolWeb::~TBToolWeb() {
  Timer_->SetEnabled(false);
  Timer_->SetHandler(nullptr);
  Browser_->SetEventHandler(nullptr);
}

std::span<const KeyReader<TBToolWeb>> TBToolWeb::KeyReaders() {
  using W = TBToolWeb;
  static const KeyReader<W> readers[] = {
      {"Name", ReadNameKey<&W::ViewName_, W>},
      {"Parent",
       [](W& w, const std::string& v, int mode) {
         // A state block cannot re-parent the view, and an unknown name leaves the parent as it
         // was.
         if (mode != kLoadMode) return;
         if (IWidget* parent = w.Host().FindControl(v)) w.Browser_->SetParent(parent);
       }},
      {"Top", ReadNumberKey<&W::Top, W>},
      {"Left", ReadNumberKey<&W::Left, W>},
      {"Width", ReadNumberKey<&W::Width, W>},
      {"Height", ReadNumberKey<&W::Height, W>},
      {"Reload",
       [](W& w, const std::string& v, int) {
         // Example: "5" gives a 5000 ms interval; "0" or a negative value stops the timer and
         // keeps its old interval.
         const std::int64_t seconds = StrToInt(v);
         // A huge number of seconds is as good as never.
         const std::int64_t ms = std::min<std::int64_t>(seconds * 1000, INT32_MAX);
         if (seconds > 0) w.Timer_->SetInterval(static_cast<int>(ms));
         w.Timer_->SetEnabled(seconds > 0);
       }},
      {"Startpage", ReadTextKey<&W::Startpage, W>},
      {"ZOrder",
       [](W& w, const std::string& v, int) { w.Host().ZOrderer().AddControl(w.Browser_.get(), StrToInt(v)); }},
      {"Forward", ReadFlagKey<&W::Forward, W>},
      {"Alignment",
       [](W& w, const std::string& v, int) {
         w.Alignment = v;
         w.Browser_->SetAnchors(AnchorsFromAlignment(v));
       }},
      {"Visible",
       [](W& w, const std::string& v, int) {
         w.Visible = FlagOf(v);
         w.Browser_->SetVisible(w.Visible);
       }},
      {"ScrollBars",
       [](W& w, const std::string& v, int) {
         w.ScrollBars = FlagOf(v);
         w.Browser_->SetScrollBars(w.ScrollBars);
       }},
  };
  return readers;
}

void TBToolWeb::ReadKey(const std::string& line, int mode) { ReadKeyWith(KeyReaders(), *this, line, mode); }

void TBToolWeb::StateFollowUp() {
  // On the host window the view follows its anchors; on a panel, or with no parent, it takes its
  // designed bounds.
  if (SitsOnHost()) {
    ApplyToolWebBounds();
  } else {
    Browser_->SetBounds(Rect::FromBounds(Left, Top, Width, Height));
  }
}

bool TBToolWeb::SitsOnHost() const {
  return Browser_->Parent() == static_cast<IWidget*>(&Host().Window());
}

void TBToolWeb::ApplyToolWebBounds() {
  TQXBuilder& host = Host();
  // How much larger the window is than its prepared skin picture; a 900-wide window over an
  // 800-wide skin gives a width of 100.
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
