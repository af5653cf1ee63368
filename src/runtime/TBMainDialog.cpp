#include "runtime/TBMainDialog.h"

#include "base/Text.h"
#include "runtime/TQXBuilder.h"
#include "skin/TWexForm.h"

namespace ambrelet {

TBMainDialog::TBMainDialog(TQXBuilder& owner) : TBVisual(owner) {}

void TBMainDialog::ReadKey(const std::string& line, int /*mode*/) {
  const std::string key = KeyOf(line);
  const std::string value = ValueOf(line);
  if (key == "Top") Top = StrToInt(value);
  if (key == "Left") Left = StrToInt(value);
  if (key == "Width") Width = StrToInt(value);
  if (key == "Height") Height = StrToInt(value);
  if (key == "OLeft") OLeft = StrToInt(value);
  if (key == "OTop") OTop = StrToInt(value);
  if (key == "ILeft") ILeft = StrToInt(value);
  if (key == "ITop") ITop = StrToInt(value);
  if (key == "IRight") IRight = StrToInt(value);
  if (key == "IBottom") IBottom = StrToInt(value);
  if (key == "Bitmap") Bitmap = value;
  if (key == "InvisibleColor") {
    Host().Form().Skin().SetKeyColor(static_cast<Colour>(StrToInt(value)));
  }
  if (key == "Position") {
    Position = value;
    ApplyPosition(value);
  }
  if (key == "AlwaysOnTop") AlwaysOnTop = FlagOf(value);
  // The background colour matters only to a screensaver; elsewhere the
  // line is not even read as a number.
  if (key == "BGColor" && Host().IsScreensaverMode()) BGColor = static_cast<Colour>(StrToInt(value));
  if (key == "StartSound") StartSound = value;
  if (key == "ExitSound") ExitSound = value;
  if (key == "NormalState") NormalState = value;
  if (key == "PoppedState") PoppedState = value;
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
