/*
 * Implements the picture button. The constructor creates an image control, a skin visual over it,
 * a sound player and a press action made by the host. Key readers copy each key into a field and,
 * for most keys, into the control or the visual. After the block, WireClick picks a click handler
 * or a mouse-down handler from the press action's command. After each state, StateFollowUp resets
 * the skin and calls Reposition, which shifts the button by the host's skin delta on edges that
 * are not anchored.
 */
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
    : TBVisual(owner, kBlock),
      Control_(owner.Platform().CreateImageControl()),
      Visual_(std::make_unique<TWexButton>(*Control_)),
      Player_(owner.Platform().CreateSoundPlayer()),
      PressAction_(&owner.CreateObject<TBAction>()) {}

TBButton::~TBButton() {
  // The visual listens to the control; it goes first.
  Visual_.reset();
}

// The base reads the keys and the press action. Wiring must come after that, because it depends on
// the command that was read.
void TBButton::LoadBlock(const Lines& lines, std::size_t& index, int mode) {
  TBControl::LoadBlock(lines, index, mode);
  WireClick();
}

void TBButton::WireClick() {
  const std::string& command = PressAction_->Command;
  // For example "Resize" clears OnClick and sets OnMouseDown. Any other command, including the
  // default, gets a click handler.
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

std::span<const KeyReader<TBButton>> TBButton::KeyReaders() {
  using B = TBButton;
  // The table is built once and shared by every button. Each lambda updates both the public field
  // and the live control or visual, so a state's keys take effect at once.
  static const KeyReader<B> readers[] = {
      {"Name", ReadNameKey<&B::Name_, B>},
      {"Parent",
       [](B& b, const std::string& v, int mode) {
         // Parent is applied only while loading, so a state's Parent key changes nothing.
         if (mode == kLoadMode) b.Control_->SetParent(b.Host().FindParent(v));
       }},
      {"Top", ReadNumberKey<&B::Top, B>},
      {"Left", ReadNumberKey<&B::Left, B>},
      {"Mask",
       [](B& b, const std::string& v, int) {
         b.Mask = v;
         b.Visual_->SetImageNormal(v);
       }},
      {"Touched",
       [](B& b, const std::string& v, int) {
         b.Touched = v;
         b.Visual_->SetImageOver(v);
       }},
      {"Pressed",
       [](B& b, const std::string& v, int) {
         b.Pressed = v;
         b.Visual_->SetImagePressed(v);
       }},
      {"Disabled",
       [](B& b, const std::string& v, int) {
         b.Disabled = v;
         b.Visual_->SetImageDisabled(v);
       }},
      {"Pressaction", ReadTextKey<&B::Pressaction, B>},
      {"Target", ReadTextKey<&B::Target, B>},
      {"Navigationtarget", ReadTextKey<&B::Navigationtarget, B>},
      {"Alignment",
       [](B& b, const std::string& v, int) {
         b.Alignment = v;
         b.Control_->SetAnchors(AnchorsFromAlignment(v));
       }},
      {"InvisibleColor",
       [](B& b, const std::string& v, int) {
         // The number is parsed with StrToInt and cast to a Colour.
         b.Visual_->Skin().SetKeyColor(static_cast<Colour>(StrToInt(v)));
       }},
      {"Sound",
       [](B& b, const std::string& v, int) {
         b.Sound = v;
         // Reading Sound again replaces a path that was resolved earlier with the raw name.
         b.SoundFile_ = v;
       }},
      {"Hint",
       [](B& b, const std::string& v, int) {
         b.Hint = v;
         b.Control_->SetTooltip(v);
       }},
      {"ZOrder",
       [](B& b, const std::string& v, int) {
         // Each read registers the control with the host's z-orderer again.
         b.Host().ZOrderer().AddControl(b.Control_.get(), StrToInt(v));
       }},
      {"Visible", [](B& b, const std::string& v, int) { b.Control_->SetVisible(FlagOf(v)); }},
  };
  return readers;
}

void TBButton::ReadKey(const std::string& line, int mode) {
  ReadKeyWith(KeyReaders(), *this, line, mode);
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
  // The default "<NoSound>" and an empty name both mean silence.
  if (SoundFile_ == "<NoSound>" || SoundFile_.empty()) return;
  if (auto found = FindFile(SoundFile_)) {
    Player_->PlayAsync(*found);
    return;
  }
  // If the name is not found as given, it is tried below the project folder. If it is not found
  // there either, nothing plays.
  if (auto found = FindFile(Host().BaseFolder() + SoundFile_)) {
    // Later clicks find it at once.
    SoundFile_ = *found;
    Player_->PlayAsync(*found);
  }
}

void TBButton::StateFollowUp() {
  // Reposition runs after the skin reset and the repaint, and the name for screen readers is set
  // last.
  Visual_->Skin().SetAlphaMode(4);
  Visual_->SetAlphaThreshold(100);
  Visual_->SetShape(4);
  SetEnabled(true);
  Visual_->Invalidate();
  Reposition();
  NameForScreenReaders();
}

void TBButton::NameForScreenReaders() {
  Control_->SetAccessible(AccessibleRole::Button, Hint.empty() ? Name() : Hint);
}

void TBButton::Reposition() {
  TQXBuilder& host = Host();
  Size delta;
  // Only a button placed directly on the host window moves with the skin delta. A button inside a
  // panel keeps a zero delta.
  if (Control_->Parent() == static_cast<IWidget*>(&host.Window())) delta = host.SkinDelta();
  const Anchors anchors = Control_->GetAnchors();
  // Example: with Left 10 and a delta width of 40, a button that is not anchored left lands at x
  // 50, and an anchored one stays at 10. The width and height come from the current bounds.
  const int x = (anchors & kAnchorLeft) ? Left : Left + delta.width;
  const int y = (anchors & kAnchorTop) ? Top : Top + delta.height;
  const Rect r = Control_->GetBounds();
  Visual_->SetBounds(Rect::FromBounds(x, y, r.Width(), r.Height()));
}

}  // namespace ambrelet
