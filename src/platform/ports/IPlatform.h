#pragma once
// The factory of every port: one per process, handed to the host window.

#include <memory>

#include "platform/ports/IBrowser.h"
#include "platform/ports/Services.h"
#include "platform/ports/Widgets.h"

namespace ambrelet {

// The host window's web panel: holds the main browser and, at its left
// edge, the favourites list.
class IWebPanel : public IControl {
 public:
  virtual IBrowser& Browser() = 0;
  // Width 0 hides the list.
  virtual void SetFavoritesWidth(int list_width, int splitter_width) = 0;
  virtual int FavoritesWidth() const = 0;
};

class IPlatform {
 public:
  virtual ~IPlatform() = default;

  virtual std::unique_ptr<IWindow> CreateWindow() = 0;
  virtual std::unique_ptr<IImageControl> CreateImageControl() = 0;
  virtual std::unique_ptr<ILabelControl> CreateLabel() = 0;
  virtual std::unique_ptr<IEditControl> CreateEdit(EditKind kind) = 0;
  virtual std::unique_ptr<IBrowser> CreateBrowser() = 0;
  // The web panel of a host window, placed on that window.
  virtual std::unique_ptr<IWebPanel> CreateWebPanel(IWindow& host) = 0;
  virtual std::unique_ptr<ITimer> CreateTimer() = 0;
  virtual std::unique_ptr<ISoundPlayer> CreateSoundPlayer() = 0;

  virtual IShell& Shell() = 0;
  virtual ISettingsStore& Settings() = 0;
  virtual IDialogs& Dialogs() = 0;
  virtual IScreen& Screen() = 0;
  virtual IPictureDecoder& PictureDecoder() = 0;

  // Ends the message loop (closing the first host window).
  virtual void Quit() = 0;
  // Minimises the whole application.
  virtual void MinimizeApplication() = 0;
};

}  // namespace ambrelet
