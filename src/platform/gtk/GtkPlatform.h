#pragma once
// The real platform: GTK 3 windows and widgets, WebKitGTK browsers,
// GStreamer sounds, gdk-pixbuf pictures, and the display-free adapters for
// programs and settings.

#include <memory>
#include <vector>

#include "platform/gtk/GtkDialogs.h"
#include "platform/gtk/GtkScreen.h"
#include "platform/ports/IPlatform.h"

namespace ambrelet::gtk {

class GtkPlatform : public IPlatform {
 public:
  GtkPlatform();
  ~GtkPlatform() override;

  std::unique_ptr<IWindow> CreateWindow() override;
  std::unique_ptr<IImageControl> CreateImageControl() override;
  std::unique_ptr<ILabelControl> CreateLabel() override;
  std::unique_ptr<IEditControl> CreateEdit(EditKind kind) override;
  std::unique_ptr<IBrowser> CreateBrowser() override;
  std::unique_ptr<IWebPanel> CreateWebPanel(IWindow& host) override;
  std::unique_ptr<ITimer> CreateTimer() override;
  std::unique_ptr<ISoundPlayer> CreateSoundPlayer() override;

  IShell& Shell() override { return *shell_; }
  ISettingsStore& Settings() override { return *settings_; }
  IDialogs& Dialogs() override { return dialogs_; }
  IScreen& Screen() override { return screen_; }
  IPictureDecoder& PictureDecoder() override { return *decoder_; }

  void Quit() override;
  // Quit was asked for (also before the main loop ran).
  bool QuitRequested() const { return quit_requested_; }
  void MinimizeApplication() override;

 private:
  std::unique_ptr<IShell> shell_;
  std::unique_ptr<ISettingsStore> settings_;
  std::unique_ptr<IPictureDecoder> decoder_;
  GtkDialogs dialogs_;
  GtkScreen screen_;
  bool quit_requested_ = false;
};

}  // namespace ambrelet::gtk
