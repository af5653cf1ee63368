#include "runtime/TBMainDialog.h"

#include "base/Text.h"
#include "runtime/TQXBuilder.h"
#include "base/Bitmap32.h"
#include "skin/KGraphic.h"
#include "skin/KMediaList.h"
#include "skin/TWexForm.h"

namespace ambrelet {

TBMainDialog::TBMainDialog(TQXBuilder& owner) : TBVisual(owner, kBlock) {}

namespace {
void KeptKey(TBMainDialog& /*dialog*/, const std::string& /*value*/, int /*mode*/) {}
}  // namespace

std::span<const KeyReader<TBMainDialog>> TBMainDialog::KeyReaders() {
  using D = TBMainDialog;
  static const KeyReader<D> readers[] = {
      {"Top", ReadNumberKey<&D::Top, D>},
      {"Left", ReadNumberKey<&D::Left, D>},
      {"Width", ReadNumberKey<&D::Width, D>},
      {"Height", ReadNumberKey<&D::Height, D>},
      {"OLeft", ReadNumberKey<&D::OLeft, D>},
      {"OTop", ReadNumberKey<&D::OTop, D>},
      {"ILeft", ReadNumberKey<&D::ILeft, D>},
      {"ITop", ReadNumberKey<&D::ITop, D>},
      {"IRight", ReadNumberKey<&D::IRight, D>},
      {"IBottom", ReadNumberKey<&D::IBottom, D>},
      {"Bitmap", ReadTextKey<&D::Bitmap, D>},
      {"InvisibleColor",
       [](D& d, const std::string& v, int) {
         d.Host().Form().Skin().SetKeyColor(static_cast<Colour>(StrToInt(v)));
       }},
      {"Position",
       [](D& d, const std::string& v, int) {
         d.Position = v;
         d.ApplyPosition(v);
       }},
      {"AlwaysOnTop", ReadFlagKey<&D::AlwaysOnTop, D>},
      // The background colour matters only to a screensaver; elsewhere the
      // line is not even read as a number.
      {"BGColor",
       [](D& d, const std::string& v, int) {
         if (d.Host().IsScreensaverMode()) d.BGColor = static_cast<Colour>(StrToInt(v));
       }},
      {"StartSound", ReadTextKey<&D::StartSound, D>},
      {"ExitSound", ReadTextKey<&D::ExitSound, D>},
      {"NormalState", ReadTextKey<&D::NormalState, D>},
      {"PoppedState", ReadTextKey<&D::PoppedState, D>},
      // What packages are made of; nothing the running window uses.
      {"Icon", KeptKey},
      {"PackageName", KeptKey},
      {"PackageVersion", KeptKey},
      {"PackageSummary", KeptKey},
      {"PackageMaintainer", KeptKey},
      {"PackageLicence", KeptKey},
      {"PackageHomepage", KeptKey},
  };
  return readers;
}

void TBMainDialog::ReadKey(const std::string& line, int mode) { ReadKeyWith(KeyReaders(), *this, line, mode); }

void TBMainDialog::StateFollowUp() {
  TQXBuilder& host = Host();
  TWexForm& form = host.Form();
  KGraphic& skin = form.Skin();
  skin.SetAlphaMode(4);
  form.SetAlphaThreshold(100);
  form.SetShape(4);
  skin.InnerRect = Rect{ILeft, ITop, IRight, IBottom};
  skin.SetPictureName(Bitmap);
  const Bitmap32& picture = Media().LookupPicture(Bitmap);
  host.Window().SetMinSize(picture.Width() - IRight + ILeft + 2, picture.Height() - IBottom + ITop + 2);
}

void TBMainDialog::ApplyPosition(const std::string& position) {
  TQXBuilder& host = Host();
  IWindow& window = host.Window();
  const Rect r = window.GetBounds();
  if (position == "Like Designed") {
    host.SetHostBounds(Rect::FromBounds(Left, Top, r.Width(), r.Height()));
  } else if (position == "Screencenter") {
    // Centred when shown: before that the window does not have its size
    // yet, so the start-up centres it after sizing it.
    if (host.WasShown()) window.CenterOnScreen();
  } else if (position == "Upper Left") {
    host.SetHostBounds(Rect::FromBounds(0, 0, r.Width(), r.Height()));
  } else if (position == "Maximized") {
    host.SetHostBounds(Rect::FromBounds(0, 0, r.Width(), r.Height()));
    window.SetState(WindowState::Maximized);
    window.Invalidate();
  }
  // "Default" leaves the placement to the window manager; other texts do
  // nothing.
}

}  // namespace ambrelet
