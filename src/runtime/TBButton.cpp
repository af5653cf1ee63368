#include "runtime/TBButton.h"

#include "behaviour/TBAction.h"
#include "runtime/TQXBuilder.h"

namespace ambrelet {

TBButton::TBButton(TQXBuilder& owner)
    : TBControl(owner),
      Control_(owner.Platform().CreateImageControl()),
      Player_(owner.Platform().CreateSoundPlayer()),
      PressAction_(&owner.CreateObject<TBAction>()) {}

TBButton::~TBButton() = default;

void TBButton::LoadBlock(const Lines& lines, std::size_t& index, int mode) {
  TBControl::LoadBlock(lines, index, mode);
}
void TBButton::ReadKey(const std::string&, int) {}
bool TBButton::ReadNestedBlock(const Lines& lines, std::size_t& index, int mode) {
  return TBControl::ReadNestedBlock(lines, index, mode);
}
void TBButton::SetEnabled(bool enabled) { Control_->SetEnabled(enabled); }
bool TBButton::IsEnabled() const { return Control_->IsEnabled(); }
void TBButton::Click() {}
void TBButton::MouseDown(const MouseEvent&) {}
void TBButton::PlayClickSound() {}
void TBButton::StateFollowUp() {}
void TBButton::Reposition() {}
void TBButton::WireClick() {}

}  // namespace ambrelet
