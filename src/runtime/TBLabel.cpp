#include "runtime/TBLabel.h"

#include "base/Text.h"
#include "runtime/Placement.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBPanel.h"
#include "runtime/TQXBuilder.h"
#include "runtime/TZOrderer.h"
#include "skin/TWexForm.h"

namespace ambrelet {

namespace {

constexpr int kDefaultWidth = 65;
constexpr int kDefaultHeight = 17;

}  // namespace

// The label control reports presses here.
class TBLabel::MouseForwarder : public ISurfaceListener {
 public:
  explicit MouseForwarder(TBLabel& label) : label_(label) {}
  const Bitmap32* OnPaint(int, int) override { return nullptr; }
  void OnMouseDown(const MouseEvent& event) override { label_.StartMoveItemLabel(event); }

 private:
  TBLabel& label_;
};

TBLabel::TBLabel(TQXBuilder& owner)
    : TBVisual(owner),
      Control_(owner.Platform().CreateLabel()),
      Mouse_(std::make_unique<MouseForwarder>(*this)) {
  Control_->SetBounds(Rect::FromBounds(0, 0, kDefaultWidth, kDefaultHeight));
  Control_->SetTransparent(false);
  Control_->SetMouseDownHandler(Mouse_.get());
}

TBLabel::~TBLabel() { Control_->SetMouseDownHandler(nullptr); }

void TBLabel::ReadKey(const std::string& line, int mode) {
  const std::string key = KeyOf(line);
  const std::string value = ValueOf(line);
  TQXBuilder& host = Host();
  if (key == "Name" && mode == kLoadMode) {
    Name_ = value;
    host.Objects().Add(value, this);
  }
  if (key == "Parent" && mode == kLoadMode) Control_->SetParent(host.FindControl(value));
  if (key == "Top") Top = StrToInt(value);
  if (key == "Left") Left = StrToInt(value);
  if (key == "Width") Width = StrToInt(value);
  if (key == "Height") {
    const int height = StrToInt(value);
    const Rect r = Control_->GetBounds();
    Control_->SetBounds(Rect::FromBounds(r.left, r.top, r.Width(), height));
  }
  if (key == "Color") Control_->SetColour(static_cast<Colour>(StrToInt(value)));
  if (key == "Style") {
    Style_ = value;
    if (value != "Custom Text") Control_->SetText(value);
  }
  if (key == "Text") {
    Text = value;
    if (Style_ == "Custom Text") Control_->SetText(value);
  }
  if (key == "Transparent") Control_->SetTransparent(FlagOf(value));
  if (key == "Alignment") {
    Alignment = value;
    Control_->SetAnchors(AnchorsFromAlignment(value));
  }
  if (key == "Fontname") {
    Font.name = value;
    Control_->SetFont(Font);
  }
  if (key == "Fontcolor") {
    Font.colour = static_cast<Colour>(StrToInt(value));
    Control_->SetFont(Font);
  }
  if (key == "Fontheight") {
    Font.height = StrToInt(value);
    Control_->SetFont(Font);
  }
  if (key == "Fontstyle") {
    // One word a line; styles add up and are never removed.
    if (value == "Bold") Font.styles |= kFontBold;
    if (value == "Italic") Font.styles |= kFontItalic;
    if (value == "Underline") Font.styles |= kFontUnderline;
    if (value == "StrikeOut") Font.styles |= kFontStrikeOut;
    Control_->SetFont(Font);
  }
  if (key == "ZOrder") host.ZOrderer().AddControl(Control_.get(), StrToInt(value));
  if (key == "Pressaction") Pressaction = value;
  if (key == "Target") Target = value;
  if (key == "Navigationtarget") Navigationtarget = value;
  if (key == "Hint") Hint = value;
  if (key == "Visible") Control_->SetVisible(FlagOf(value));
}

void TBLabel::ShowText(const std::string& text) { Control_->SetText(text); }

std::string TBLabel::Caption() const { return Control_->Text(); }

void TBLabel::StartMoveItemLabel(const MouseEvent& event) {
  TQXBuilder& host = Host();
  IWidget* parent = Control_->Parent();
  if (parent == nullptr) return;
  TWexForm* form = nullptr;
  if (parent == static_cast<IWidget*>(&host.Window())) {
    form = &host.Form();
  } else {
    for (const auto& [name, object] : host.Objects().Entries()) {
      auto* panel = dynamic_cast<TBPanel*>(object);
      if (panel != nullptr && parent == static_cast<IWidget*>(&panel->Form())) {
        form = &panel->SkinForm();
        break;
      }
    }
  }
  // As if the press had happened on the window itself.
  if (form != nullptr && form->OnMouseDown) form->OnMouseDown(event);
}

void TBLabel::Reposition() {
  TQXBuilder& host = Host();
  const Size delta = host.SkinDelta();
  const Rect window = host.Window().GetBounds();
  const Anchors anchors = Control_->GetAnchors();
  const AxisPlacement x =
      PlaceOnAxis(anchors & kAnchorLeft, anchors & kAnchorRight, Left, Width, delta.width,
                  host.MainDialog().Width, window.Width());
  const int y = (anchors & kAnchorTop) ? Top : Top + delta.height;
  const Rect r = Control_->GetBounds();
  Control_->SetBounds(Rect::FromBounds(x.pos, y, x.size, r.Height()));
}

}  // namespace ambrelet
