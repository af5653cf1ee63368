#include "runtime/TBButton.h"

#include "behaviour/CommandExecutor.h"
#include "behaviour/TBAction.h"
#include "base/Text.h"
#include "runtime/Placement.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBPanel.h"
#include "runtime/TQXBuilder.h"
#include "runtime/TZOrderer.h"
#include "base/FileLookup.h"
#include "skin/TWexButton.h"

namespace ambrelet {

TBButton::TBButton(TQXBuilder& owner)
    : TBVisual(owner),
      Control_(owner.Platform().CreateImageControl()),
      Visual_(std::make_unique<TWexButton>(*Control_)),
      Player_(owner.Platform().CreateSoundPlayer()),
      PressAction_(&owner.CreateObject<TBAction>()) {}

TBButton::~TBButton() {
  // The visual listens to the control; it goes first.
  Visual_.reset();
}

bool TBButton::ReadNestedBlock(const Lines& lines, std::size_t& index, int mode) {
  if (lines[index] == "Object=Action") {
    PressAction_->LoadBlock(lines, index, mode);
    return true;
  }
  return TBControl::ReadNestedBlock(lines, index, mode);
}

void TBButton::LoadBlock(const Lines& lines, std::size_t& index, int mode) {
  TBControl::LoadBlock(lines, index, mode);
  WireClick();
}

void TBButton::WireClick() {
  const std::string& command = PressAction_->Command;
  if (command != "Resize" && command != "Move") {
    Visual_->OnClick = [this] { Click(); };
    return;
  }
  // The window move or resize has to start while the button is held, so
  // these act on mouse-down and have no click.
  Visual_->OnClick = nullptr;
  Visual_->OnMouseDown = [this](const MouseEvent& e) { MouseDown(e); };
  MouseDownWired_ = true;
}

void TBButton::ReadKey(const std::string& line, int mode) {
  const std::string key = KeyOf(line);
  const std::string value = ValueOf(line);
  TQXBuilder& host = Host();
  if (key == "Name" && mode == kLoadMode) {
    Name_ = value;
    host.Objects().Add(value, this);
  }
  if (key == "Parent" && mode == kLoadMode) {
    TBWex* object = host.FindObject(value);
    IWidget* parent = nullptr;
    if (dynamic_cast<TBMainDialog*>(object) != nullptr) parent = &host.Window();
    if (auto* panel = dynamic_cast<TBPanel*>(object)) parent = &panel->Form();
    Control_->SetParent(parent);
  }
  if (key == "Top") Top = StrToInt(value);
  if (key == "Left") Left = StrToInt(value);
  if (key == "Mask") {
    Mask = value;
    Visual_->SetImageNormal(value);
  }
  if (key == "Touched") {
    Touched = value;
    Visual_->SetImageOver(value);
  }
  if (key == "Pressed") {
    Pressed = value;
    Visual_->SetImagePressed(value);
  }
  if (key == "Disabled") {
    Disabled = value;
    Visual_->SetImageDisabled(value);
  }
  if (key == "Pressaction") Pressaction = value;
  if (key == "Target") Target = value;
  if (key == "Navigationtarget") Navigationtarget = value;
  if (key == "Alignment") {
    Alignment = value;
    Control_->SetAnchors(AnchorsFromAlignment(value));
  }
  if (key == "InvisibleColor") Visual_->Skin().SetKeyColor(static_cast<Colour>(StrToInt(value)));
  if (key == "Sound") {
    Sound = value;
    SoundFile_ = value;
  }
  if (key == "Hint") Control_->SetTooltip(value);
  if (key == "ZOrder") host.ZOrderer().AddControl(Control_.get(), StrToInt(value));
  if (key == "Visible") Control_->SetVisible(FlagOf(value));
}

void TBButton::SetEnabled(bool enabled) { Visual_->SetEnabled(enabled); }

bool TBButton::IsEnabled() const { return Visual_->IsEnabled(); }

void TBButton::Click() {
  Execute(*PressAction_);
  PlayClickSound();
}

void TBButton::MouseDown(const MouseEvent& /*event*/) {
  PlayClickSound();
  Execute(*PressAction_);
}

void TBButton::PlayClickSound() {
  if (SoundFile_ == "<NoSound>" || SoundFile_.empty()) return;
  if (auto found = FindFile(SoundFile_)) {
    Player_->PlayAsync(*found);
    return;
  }
  if (auto found = FindFile(Host().BaseFolder() + SoundFile_)) {
    // Later clicks find it at once.
    SoundFile_ = *found;
    Player_->PlayAsync(*found);
  }
}

void TBButton::StateFollowUp() {
  Visual_->Skin().SetAlphaMode(4);
  Visual_->SetAlphaThreshold(100);
  Visual_->SetShape(4);
  SetEnabled(true);
  Visual_->Invalidate();
  Reposition();
}

void TBButton::Reposition() {
  TQXBuilder& host = Host();
  Size delta;
  if (Control_->Parent() == static_cast<IWidget*>(&host.Window())) delta = host.SkinDelta();
  const Anchors anchors = Control_->GetAnchors();
  const int x = (anchors & kAnchorLeft) ? Left : Left + delta.width;
  const int y = (anchors & kAnchorTop) ? Top : Top + delta.height;
  const Rect r = Control_->GetBounds();
  Visual_->SetBounds(Rect::FromBounds(x, y, r.Width(), r.Height()));
}

}  // namespace ambrelet
