/*
 * Runs a panel as its own skinned window beside the host: a TWexForm shapes it from its picture,
 * and a timer watches the pointer. Key lines place the window, either offset from the host window
 * by the main dialog's OLeft/OTop when FollowsHost is true, or at plain coordinates. They also
 * size it to its picture and choose through Style whether it stays above and what a press drags. A
 * "Menu" panel starts its timer when shown and hides itself once the pointer is off its
 * non-key-colour pixels. StateFollowUp resizes the panel and makes it follow the host again after
 * each state.
 */
#include "runtime/TBPanel.h"

#include "platform/ports/Services.h"
#include "base/Text.h"
#include "runtime/Placement.h"
#include "runtime/TBMainDialog.h"
#include "runtime/TQXBuilder.h"
#include "runtime/TZOrderer.h"
#include "skin/KMediaList.h"
#include "skin/TWexForm.h"

namespace ambrelet {

namespace {

constexpr int kHideTimerMs = 30;

// A project colour (red in the low byte) as the RGB part of a picture
// pixel (red in bits 16..23).
std::uint32_t PixelRgbOf(Colour colour) {
  // E.g. 0x332211 gives r 0x11, g 0x22 and b 0x33, and returns 0x112233.
  const std::uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
  return (r << 16) | (g << 8) | b;
}

}  // namespace

class TBPanel::WindowEvents : public IWindowListener {
 public:
  explicit WindowEvents(TBPanel& panel) : panel_(panel) {}
  void OnShown() override { panel_.PanelShow(); }

 private:
  TBPanel& panel_;
};

TBPanel::TBPanel(TQXBuilder& owner)
    : TBVisual(owner, kBlock),
      Window_(owner.Platform().CreateWindow()),
      Form_(std::make_unique<TWexForm>(*Window_)),
      Timer_(owner.Platform().CreateTimer()),
      Events_(std::make_unique<WindowEvents>(*this)) {
  // The panel starts hidden until Show makes it visible.
  Window_->SetVisible(false);
  Form_->Skin().SetStretchParts(false);
  Window_->SetWindowListener(Events_.get());
  Timer_->SetInterval(kHideTimerMs);
  Timer_->SetHandler([this] { TimerTimer(); });
  Timer_->SetEnabled(false);
}

TBPanel::~TBPanel() {
  // The timer is stopped and its handler cleared first, so no tick reaches a panel being
  // destroyed; Form_ goes while its window still exists.
  Timer_->SetEnabled(false);
  Timer_->SetHandler(nullptr);
  Window_->SetWindowListener(nullptr);
  Form_.reset();
}

std::span<const KeyReader<TBPanel>> TBPanel::KeyReaders() {
  using P = TBPanel;
  static const KeyReader<P> readers[] = {
      {"Name", ReadNameKey<&P::PanelName_, P>},
      {"Top",
       [](P& p, const std::string& v, int) {
         TQXBuilder& host = p.Host();
         const int top = StrToInt(v);
         const Rect r = p.Window_->GetBounds();
         if (p.FollowsHost()) {
           // Following panels sit at the host's top plus the offset from OTop: Top 40, host top
           // 200 and OTop 10 give 230.
           p.Form_->SetBounds(Rect::FromBounds(
               r.left, top + host.Window().GetBounds().top - host.MainDialog().OTop, r.Width(), r.Height()));
         } else if (host.PanelPositionsFromState) {
           // Only SetState moves a free panel up or down.
           p.Form_->SetBounds(Rect::FromBounds(r.left, top, r.Width(), r.Height()));
         }
         // Top is stored whether or not the window moved, for FollowHost to use later.
         p.Top = top;
       }},
      {"Left",
       [](P& p, const std::string& v, int) {
         TQXBuilder& host = p.Host();
         const int left = StrToInt(v);
         const Rect r = p.Window_->GetBounds();
         // Unlike Top, Left moves a free panel in every mode.
         const int x = p.FollowsHost() ? left + host.Window().GetBounds().left - host.MainDialog().OLeft : left;
         p.Form_->SetBounds(Rect::FromBounds(x, r.top, r.Width(), r.Height()));
         p.Left = left;
       }},
      {"Alignment",
       [](P& p, const std::string& v, int) {
         p.Alignment = v;
         p.Anchors_ = AnchorsFromAlignment(v);
       }},
      {"Bitmap",
       [](P& p, const std::string& v, int) {
         p.Bitmap = v;
         p.Form_->Skin().SetPictureName(v);
         const Size size = p.PictureSize();
         const Rect r = p.Window_->GetBounds();
         // The window takes the picture's size at once and keeps its place.
         p.Form_->SetBounds(Rect::FromBounds(r.left, r.top, size.width, size.height));
       }},
      {"Style",
       [](P& p, const std::string& v, int) {
         p.Style_ = v;
         p.ApplyStyle();
       }},
      {"InvisibleColor",
       [](P& p, const std::string& v, int) { p.Form_->Skin().SetKeyColor(static_cast<Colour>(StrToInt(v))); }},
      {"ZOrder",
       [](P& p, const std::string& v, int) { p.Host().ZOrderer().AddControl(p.Window_.get(), StrToInt(v)); }},
      {"Visible",
       [](P& p, const std::string& v, int) {
         if (FlagOf(v)) {
           p.Show();
         } else {
           p.Hide();
         }
       }},
  };
  return readers;
}

void TBPanel::ReadKey(const std::string& line, int mode) { ReadKeyWith(KeyReaders(), *this, line, mode); }

void TBPanel::ApplyStyle() {
  TQXBuilder& host = Host();
  auto move_panel = [this](const MouseEvent& e) { MovePanelLayer(e); };
  // The exact "Free" is tested before the substring match, so only other styles containing "Free"
  // are kept above.
  if (Style_ == "Free") {
    Window_->SetKeepAbove(false);
    Form_->OnMouseDown = move_panel;
  } else if (Contains(Style_, "Free")) {
    Window_->SetKeepAbove(true);
    Form_->OnMouseDown = move_panel;
  } else if (Style_ == "Relative") {
    Window_->SetKeepAbove(true);
    // A "Relative" panel passes its presses to the host's MoveFormLayer instead of moving itself.
    Form_->OnMouseDown = [&host](const MouseEvent& e) { host.MoveFormLayer(e); };
  } else if (Style_ == "Menu") {
    Window_->SetKeepAbove(true);
    // A menu panel takes no press, so a label on it forwards nothing either.
    Form_->OnMouseDown = nullptr;
  }
  // Any other style leaves the window as it was.
}

Size TBPanel::PictureSize() const {
  const Bitmap32& picture = Media().LookupPicture(Bitmap);
  return {picture.Width(), picture.Height()};
}

void TBPanel::Show() {
  Window_->SetVisible(true);
  // The adapter reports the show as well; starting the timer twice is
  // harmless.
  PanelShow();
}

void TBPanel::Hide() {
  // Stopping the timer keeps a hidden menu panel from being checked further.
  Timer_->SetEnabled(false);
  Window_->SetVisible(false);
}

void TBPanel::StartDrag() { Window_->StartMoveDrag(); }

void TBPanel::MovePanelLayer(const MouseEvent& event) {
  if (event.button == MouseButton::Left) Window_->StartMoveDrag();
}

void TBPanel::FollowHost() {
  TQXBuilder& host = Host();
  const TBMainDialog& dialog = host.MainDialog();
  const Rect h = host.Window().GetBounds();
  const Bitmap32& skin = host.Form().Skin().GetPrepared();
  int x = h.left + Left - dialog.OLeft;
  int y = h.top + Top - dialog.OTop;
  // Without the left (top) anchor the panel keeps its distance to the
  // host's right (bottom) edge.
  if (!(Anchors_ & kAnchorLeft)) x += h.Width() - skin.Width();
  if (!(Anchors_ & kAnchorTop)) y += h.Height() - skin.Height();
  const Rect r = Window_->GetBounds();
  Form_->SetBounds(Rect::FromBounds(x, y, r.Width(), r.Height()));
}

void TBPanel::PanelShow() {
  // Only a Menu panel watches the pointer; each show also calls the host's OpenHeldStartPages.
  if (Style_ == "Menu") Timer_->SetEnabled(true);
  Host().OpenHeldStartPages(false);
}

void TBPanel::TimerTimer() {
  const Point pointer = Host().Platform().Screen().PointerPosition();
  const Rect r = Window_->GetBounds();
  // A pointer outside the window, or inside it but beyond the picture's width or height, hides the
  // panel.
  if (r.Contains(pointer.x, pointer.y)) {
    const Bitmap32& picture = Media().LookupPicture(Bitmap);
    const int px = pointer.x - r.left;
    const int py = pointer.y - r.top;
    if (px < picture.Width() && py < picture.Height()) {
      // The top byte is masked off so that only the colour is compared with the key colour, which
      // PixelRgbOf puts into the same layout.
      const std::uint32_t rgb = picture.Pixel(px, py) & 0x00FFFFFFu;
      if (rgb != PixelRgbOf(Form_->Skin().KeyColor())) return;  // over the visible panel
    }
  }
  Timer_->SetEnabled(false);
  Window_->SetVisible(false);
}

void TBPanel::StateFollowUp() {
  Form_->Skin().SetAlphaMode(4);
  Form_->SetAlphaThreshold(100);
  Form_->SetShape(4);
  const Size size = PictureSize();
  const Rect r = Window_->GetBounds();
  // The window is resized to the picture before FollowHost, which keeps that size while moving it.
  Form_->SetBounds(Rect::FromBounds(r.left, r.top, size.width, size.height));
  if (FollowsHost()) FollowHost();
}

}  // namespace ambrelet
