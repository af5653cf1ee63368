/*
 * Builds a label whose control exists from construction, 65 by 17 and opaque, so every key reader
 * below acts on it without a null check. Project lines go through the static table in KeyReaders,
 * and the Style and Text keys together decide what is shown. Presses arrive through
 * MouseForwarder, which hands them to StartMoveItemLabel. That method finds the skinned form
 * owning the label's parent window and replays the press there. After a state is read, Reposition
 * places the row from the anchors and the stored Left, Top and Width.
 */
#include "runtime/TBLabel.h"

#include "runtime/FontKeys.h"

#include "base/Text.h"
#include "runtime/Placement.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TBPanel.h"
#include "runtime/VisibleKinds.h"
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
    : TBVisual(owner, kBlock),
      Control_(owner.Platform().CreateLabel()),
      Mouse_(std::make_unique<MouseForwarder>(*this)) {
  Control_->SetBounds(Rect::FromBounds(0, 0, kDefaultWidth, kDefaultHeight));
  Control_->SetTransparent(false);
  Control_->SetMouseDownHandler(Mouse_.get());
}

// Mouse_ is declared after Control_ and so is destroyed first; detaching here keeps the control
// from holding the forwarder past that point.
TBLabel::~TBLabel() { Control_->SetMouseDownHandler(nullptr); }

std::span<const KeyReader<TBLabel>> TBLabel::KeyReaders() {
  using L = TBLabel;
  static const KeyReader<L> readers[] = {
      {"Name", ReadNameKey<&L::Name_, L>},
      {"Parent",
       [](L& l, const std::string& v, int mode) {
         // Only the load reads the parent; a state line naming another parent is ignored.
         if (mode == kLoadMode) l.Control_->SetParent(l.Host().FindControl(v));
       }},
      {"Top", ReadNumberKey<&L::Top, L>},
      {"Left", ReadNumberKey<&L::Left, L>},
      {"Width", ReadNumberKey<&L::Width, L>},
      {"Height",
       [](L& l, const std::string& v, int) {
         // No Height field is kept: the height lives only in the control's bounds, which
         // Reposition later reads back.
         const int height = StrToInt(v);
         const Rect r = l.Control_->GetBounds();
         l.Control_->SetBounds(Rect::FromBounds(r.left, r.top, r.Width(), height));
       }},
      {"Color",
       [](L& l, const std::string& v, int) { l.Control_->SetColour(static_cast<Colour>(StrToInt(v))); }},
      {"Style",
       [](L& l, const std::string& v, int) {
         l.Style_ = v;
         // Any style but "Custom Text" shows its own name as the text; "Custom Text" changes
         // nothing shown until a Text line follows.
         if (v != "Custom Text") l.Control_->SetText(v);
       }},
      {"Text",
       [](L& l, const std::string& v, int) {
         l.Text = v;
         // Text is always stored, but it is shown only when "Custom Text" was read before it, so a
         // Text line placed ahead of the Style line stays hidden.
         if (l.Style_ == "Custom Text") l.Control_->SetText(v);
       }},
      {"Transparent", [](L& l, const std::string& v, int) { l.Control_->SetTransparent(FlagOf(v)); }},
      {"Alignment",
       [](L& l, const std::string& v, int) {
         l.Alignment = v;
         l.Control_->SetAnchors(AnchorsFromAlignment(v));
       }},
      {"Fontname", ReadFontKey<L, SetFontName>},
      {"Fontcolor", ReadFontKey<L, SetFontColour>},
      {"Fontheight", ReadFontKey<L, SetFontHeight>},
      {"Fontstyle", ReadFontKey<L, AddFontStyle>},
      {"ZOrder",
       [](L& l, const std::string& v, int) {
         l.Host().ZOrderer().AddControl(l.Control_.get(), StrToInt(v));
       }},
      {"Pressaction", ReadTextKey<&L::Pressaction, L>},
      {"Target", ReadTextKey<&L::Target, L>},
      {"Navigationtarget", ReadTextKey<&L::Navigationtarget, L>},
      {"Hint", ReadTextKey<&L::Hint, L>},
      {"Visible", [](L& l, const std::string& v, int) { l.Control_->SetVisible(FlagOf(v)); }},
  };
  return readers;
}

void TBLabel::ReadKey(const std::string& line, int mode) { ReadKeyWith(KeyReaders(), *this, line, mode); }

void TBLabel::ApplyFont(void (*set)(FontSpec&, const std::string&), const std::string& value) {
  set(Font, value);
  Control_->SetFont(Font);
}

void TBLabel::ShowText(const std::string& text) { Control_->SetText(text); }

std::string TBLabel::Caption() const { return Control_->Text(); }

void TBLabel::StartMoveItemLabel(const MouseEvent& event) {
  TQXBuilder& host = Host();
  IWidget* parent = Control_->Parent();
  if (parent == nullptr) return;
  TWexForm* form = nullptr;
  // A label on the host window hands its press to the host's form.
  if (parent == static_cast<IWidget*>(&host.Window())) {
    form = &host.Form();
  } else {
    // Otherwise the first panel whose window is the label's parent receives it; a parent that
    // matches none leaves form null, and the press is dropped.
    for (const auto& [name, object] : host.Objects().Entries()) {
      TBPanel* panel = AsKind<TBPanel>(object);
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
  const Row row = PlaceRow(Control_->GetAnchors(), Left, Top, Width);
  // The height is the control's current one, as the Height key set it, not recomputed.
  Control_->SetBounds(Rect::FromBounds(row.left, row.top, row.width, Control_->GetBounds().Height()));
}

}  // namespace ambrelet
