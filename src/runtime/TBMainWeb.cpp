/*
 * Stands for the host's browser as the main web view. The constructor makes a TBHooks object
 * through the host, which keeps it, and routes the browser's events to a WebViewEvents owned here;
 * the destructor unhooks them again. Key lines fill the fields and act on the browser or the web
 * panel at once, and the security keys count only while loading. ApplyMainWebBounds sizes the
 * panel and the browser after each state.
 */
#include "runtime/TBMainWeb.h"

#include "behaviour/TBHooks.h"
#include "platform/ports/IBrowser.h"
#include "base/PagePermissions.h"
#include "base/Text.h"
#include "base/WebAddress.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TQXBuilder.h"
#include "runtime/TZOrderer.h"
#include "runtime/WebViewEvents.h"
#include "skin/KMediaList.h"

namespace ambrelet {

TBMainWeb::TBMainWeb(TQXBuilder& owner)
    : TBVisual(owner, kBlock),
      Hooks_(&owner.CreateObject<TBHooks>()),
      Events_(std::make_unique<WebViewEvents>(owner, *this)) {
  Browser().SetEventHandler(Events_.get());
}

// Detached before Events_ is destroyed, so the browser keeps no handler that is gone.
TBMainWeb::~TBMainWeb() { Browser().SetEventHandler(nullptr); }

IBrowser& TBMainWeb::Browser() const { return Host().Web(); }

std::span<const KeyReader<TBMainWeb>> TBMainWeb::KeyReaders() {
  using W = TBMainWeb;
  static const KeyReader<W> readers[] = {
      {"Top", ReadNumberKey<&W::Top, W>},
      {"Left", ReadNumberKey<&W::Left, W>},
      {"Width", ReadNumberKey<&W::Width, W>},
      {"Height", ReadNumberKey<&W::Height, W>},
      {"Startpage", ReadTextKey<&W::Startpage, W>},
      {"UserAgent", ReadTextKey<&W::UserAgent, W>},
      {"NewWindow", ReadTextKey<&W::NewWindow, W>},
      // A state cannot widen what the project trusts.
      {"TrustedOrigins",
       [](W& w, const std::string& v, int mode) {
         if (mode != kLoadMode) return;
         // Each load line appends, so several lines add up, and repeats are kept.
         for (const std::string& origin : SplitOrigins(v)) w.TrustedOrigins.push_back(origin);
       }},
      // Nor what pages may ask for, nor whether the sandbox is needed.
      {"Permissions",
       [](W& w, const std::string& v, int mode) {
         // Bits are ORed in, so several lines only ever widen the set.
         if (mode == kLoadMode) w.Permissions |= ParsePermissions(v).allowed;
       }},
      {"Sandbox",
       [](W& w, const std::string& v, int mode) {
         // A later load line with any other value sets it back to false.
         if (mode == kLoadMode) w.SandboxRequired = LowerName(Trim(v)) == "required";
       }},
      {"ZOrder",
       [](W& w, const std::string& v, int) { w.Host().ZOrderer().AddControl(&w.Host().Web(), StrToInt(v)); }},
      {"Visible",
       [](W& w, const std::string& v, int) {
         w.Visible = FlagOf(v);
         // Visibility goes to the web panel, not to the browser itself.
         w.Host().WebPanel().SetVisible(w.Visible);
       }},
      {"ScrollBars",
       [](W& w, const std::string& v, int) {
         w.ScrollBars = FlagOf(v);
         w.Browser().SetScrollBars(w.ScrollBars);
       }},
  };
  return readers;
}

void TBMainWeb::ReadKey(const std::string& line, int mode) { ReadKeyWith(KeyReaders(), *this, line, mode); }

void TBMainWeb::ApplyMainWebBounds() {
  TQXBuilder& host = Host();
  const std::string& bitmap = host.MainDialog().Bitmap;
  int dw = 0, dh = 0;
  // Without a skin picture the designed size is used as it is.
  if (!bitmap.empty()) {
    const Bitmap32& picture = Media().LookupPicture(bitmap);
    const Rect window = host.Window().GetBounds();
    dw = window.Width() - picture.Width();
    dh = window.Height() - picture.Height();
  }
  // E.g. picture 400x300, window 500x350, Width 380, Height 260: the panel becomes 480x310 at
  // Left, Top, and the browser fills it from 0,0.
  host.WebPanel().SetBounds(Rect::FromBounds(Left, Top, Width + dw, Height + dh));
  Browser().SetBounds(Rect::FromBounds(0, 0, Width + dw, Height + dh));
}

}  // namespace ambrelet
