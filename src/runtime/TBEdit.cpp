#include "runtime/TBEdit.h"

#include "runtime/FontKeys.h"

#include "platform/ports/IBrowser.h"
#include "base/Text.h"
#include "runtime/Placement.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TQXBuilder.h"
#include "runtime/TZOrderer.h"

namespace ambrelet {

namespace {

constexpr std::size_t kViewNameStart = 11;  // the 12th character
constexpr std::size_t kViewNameMax = 1000;
// Typing saves once the keys have rested this long; leaving the field,
// Enter and closing the window save at once. A save rewrites the whole
// settings file, which every program shares.
constexpr int kSaveDelayMs = 500;

}  // namespace

// What the user does in the control.
class TBEdit::Listener : public IEditListener {
 public:
  explicit Listener(TBEdit& edit) : edit_(edit) {}

  void OnTextChanged() override {
    if (edit_.IsRegistryBuffered()) edit_.SaveSoon();
  }
  void OnFocusLost() override {
    if (edit_.IsRegistryBuffered()) edit_.SaveText();
  }
  void OnEnter() override {
    if (edit_.IsRegistryBuffered()) edit_.SaveText();
    if (edit_.IsAddressBar() && edit_.BoundBrowser() != nullptr && edit_.Control() != nullptr) {
      edit_.BoundBrowser()->Navigate(edit_.Control()->Text());
    }
  }
  void OnPicked(const std::string& text) override {
    if (edit_.IsAddressBar() && edit_.BoundBrowser() != nullptr) edit_.BoundBrowser()->Navigate(text);
  }

 private:
  TBEdit& edit_;
};

TBEdit::TBEdit(TQXBuilder& owner) : TBVisual(owner, kBlock), Listener_(std::make_unique<Listener>(*this)) {}

TBEdit::~TBEdit() {
  if (Control_) Control_->SetEditListener(nullptr);
  // A window that goes without closing (a reload) keeps what was typed.
  if (SaveTimer_ && SaveTimer_->IsEnabled()) SaveText();
}

bool TBEdit::IsAddressBar() const { return Control_ && Control_->Kind() == EditKind::AddressCombo; }

// Numbers are checked whether or not there is a control; everything else
// acts on the control, which the Style line makes.
std::span<const KeyReader<TBEdit>> TBEdit::KeyReaders() {
  using E = TBEdit;
  static const KeyReader<E> readers[] = {
      {"Name", ReadNameKey<&E::Name_, E>},
      {"Style", [](E& e, const std::string& v, int) { e.CreateControl(v); }},
      {"Top", ReadNumberKey<&E::Top, E>},
      {"Left", ReadNumberKey<&E::Left, E>},
      {"Width", ReadNumberKey<&E::Width, E>},
      {"Height", ReadNumberKey<&E::Height, E>},
      {"ThreeD",
       [](E& e, const std::string& v, int) {
         e.ThreeD = FlagOf(v);
         if (e.Control_) e.Control_->SetBorder(e.ThreeD);
       }},
      {"Alignment",
       [](E& e, const std::string& v, int) {
         e.Alignment = v;
         if (e.Control_) e.Control_->SetAnchors(AnchorsFromAlignment(v));
       }},
      {"Color",
       [](E& e, const std::string& v, int) {
         const auto colour = static_cast<Colour>(StrToInt(v));
         if (e.Control_) e.Control_->SetColour(colour);
       }},
      {"Fontname", ReadFontKey<E, SetFontName>},
      {"Fontcolor", ReadFontKey<E, SetFontColour>},
      {"Fontheight", ReadFontKey<E, SetFontHeight>},
      {"Fontstyle", ReadFontKey<E, AddFontStyle>},
      {"ZOrder",
       [](E& e, const std::string& v, int) {
         const int z = StrToInt(v);
         if (e.Control_) e.Host().ZOrderer().AddControl(e.Control_.get(), z);
       }},
      {"Parent",
       [](E& e, const std::string& v, int mode) {
         if (e.Control_ && mode == kLoadMode) e.Control_->SetParent(e.Host().FindParent(v));
       }},
      {"Visible",
       [](E& e, const std::string& v, int) {
         if (e.Control_) e.Control_->SetVisible(FlagOf(v));
       }},
  };
  return readers;
}

void TBEdit::ReadKey(const std::string& line, int mode) { ReadKeyWith(KeyReaders(), *this, line, mode); }

void TBEdit::ApplyFont(void (*set)(FontSpec&, const std::string&), const std::string& value) {
  FontSpec font = Font;
  set(font, value);
  if (!Control_) return;
  Font = font;
  Control_->SetFont(Font);
}

void TBEdit::CreateControl(const std::string& style) {
  // The same style read again (a state that repeats it) keeps the control
  // and its text; another style replaces the control on the same parent.
  if (Control_ && style == Style_) return;
  IWidget* parent = Control_ ? Control_->Parent() : nullptr;
  if (Control_) Control_->SetEditListener(nullptr);
  Control_.reset();
  BoundBrowser_ = nullptr;
  BoundViewName_.clear();
  Style_ = style;
  SettingsName_ = Name_;
  SavedText_.reset();
  if (SaveTimer_) SaveTimer_->SetEnabled(false);
  // Kept for a save while the host is going away.
  Store_ = &Host().Platform().Settings();
  StoreSection_ = SettingsSection();

  IPlatform& platform = Host().Platform();
  if (style == "Simple" || style == "Registry Buffered") {
    Control_ = platform.CreateEdit(EditKind::SingleLine);
    Control_->SetBorder(false);
    Control_->SetText("");
  } else if (Contains(style, "Addressbar")) {
    Control_ = platform.CreateEdit(EditKind::AddressCombo);
    Control_->SetText("");
    BoundViewName_ = style.size() > kViewNameStart ? style.substr(kViewNameStart, kViewNameMax) : "";
    if (TBWex* object = Host().FindObject(BoundViewName_)) BoundBrowser_ = object->OfferedBrowser();
  } else {
    return;
  }
  if (parent != nullptr) Control_->SetParent(parent);
  Control_->SetEditListener(Listener_.get());
  if (IsRegistryBuffered()) LoadText();
}

std::string TBEdit::SettingsSection() const { return Host().ProgramFileName(); }

void TBEdit::SaveSoon() {
  if (!SaveTimer_) {
    SaveTimer_ = Host().Platform().CreateTimer();
    SaveTimer_->SetInterval(kSaveDelayMs);
    SaveTimer_->SetHandler([this] { SaveText(); });
  }
  // Each change starts the wait again.
  SaveTimer_->SetEnabled(false);
  SaveTimer_->SetEnabled(true);
}

void TBEdit::SaveText() {
  if (SaveTimer_) SaveTimer_->SetEnabled(false);
  if (!Control_) return;
  std::string text = Control_->Text();
  if (SavedText_ == text) return;
  // A store that cannot be written keeps nothing; the field goes on, and
  // the next save tries again.
  if (Store_ != nullptr && Store_->Write(StoreSection_, SettingsName_, text)) SavedText_ = std::move(text);
}

void TBEdit::LoadText() {
  if (!Control_) return;
  const auto stored = Host().Platform().Settings().Read(SettingsSection(), SettingsName_);
  // What is stored needs no saving again.
  if (stored) SavedText_ = *stored;
  Control_->SetText(stored.value_or(""));
  if (SaveTimer_) SaveTimer_->SetEnabled(false);
}

void TBEdit::SetTextCommand(const std::string& text) {
  if (!Control_) return;
  Control_->SetText(text);
  if (IsRegistryBuffered()) SaveText();
}

void TBEdit::NavigateCommand() {
  if (!StartsWith(Style_, "Add") || BoundBrowser_ == nullptr || !Control_) return;
  BoundBrowser_->Navigate(Control_->Text());
}

void TBEdit::SetAddressText(const std::string& url) {
  if (Control_ && Control_->Text() != url) Control_->SetText(url);
}

void TBEdit::Reposition() {
  if (!Control_) return;
  const Row row = PlaceRow(Control_->GetAnchors(), Left, Top, Width);
  if (Control_->Kind() == EditKind::SingleLine) {
    Control_->SetBounds(Rect::FromBounds(row.left, row.top, row.width, Height));
  } else if (ThreeD) {
    Control_->SetBounds(Rect::FromBounds(row.left, row.top, row.width, Height));
    Control_->SetItemHeight(Height - 6);
  } else {
    // Without its border the combo is drawn larger than designed so that
    // the frame lies outside the visible area.
    Control_->SetBounds(Rect::FromBounds(row.left - kHiddenComboFrame, row.top - kHiddenComboFrame,
                                         row.width + kHiddenComboFrame + kHiddenComboRight,
                                         Height + 2 * kHiddenComboFrame));
    Control_->SetItemHeight(Height);
  }
}

}  // namespace ambrelet
