#include "runtime/TBToolWeb.h"

#include "behaviour/TBHooks.h"
#include "runtime/TQXBuilder.h"
#include "runtime/WebViewEvents.h"

namespace ambrelet {

TBToolWeb::TBToolWeb(TQXBuilder& owner)
    : TBControl(owner),
      Browser_(owner.Platform().CreateBrowser()),
      Timer_(owner.Platform().CreateTimer()),
      Hooks_(&owner.CreateObject<TBHooks>()),
      Events_(std::make_unique<WebViewEvents>(owner, *this)) {
  Browser_->SetEventHandler(Events_.get());
}

TBToolWeb::~TBToolWeb() { Browser_->SetEventHandler(nullptr); }

void TBToolWeb::ReadKey(const std::string&, int) {}
bool TBToolWeb::ReadNestedBlock(const Lines& lines, std::size_t& index, int mode) {
  return TBControl::ReadNestedBlock(lines, index, mode);
}
bool TBToolWeb::SitsOnHost() const { return false; }
void TBToolWeb::ApplyToolWebBounds() {}

}  // namespace ambrelet
