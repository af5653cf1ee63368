#include "runtime/TBMainWeb.h"

#include "behaviour/TBHooks.h"
#include "runtime/TQXBuilder.h"
#include "runtime/WebViewEvents.h"

namespace ambrelet {

TBMainWeb::TBMainWeb(TQXBuilder& owner)
    : TBControl(owner),
      Hooks_(&owner.CreateObject<TBHooks>()),
      Events_(std::make_unique<WebViewEvents>(owner, *this)) {
  Browser().SetEventHandler(Events_.get());
}

TBMainWeb::~TBMainWeb() { Browser().SetEventHandler(nullptr); }

IBrowser& TBMainWeb::Browser() const { return Owner().Web(); }

void TBMainWeb::ReadKey(const std::string&, int) {}
bool TBMainWeb::ReadNestedBlock(const Lines& lines, std::size_t& index, int mode) {
  return TBControl::ReadNestedBlock(lines, index, mode);
}
void TBMainWeb::ApplyMainWebBounds() {}

}  // namespace ambrelet
