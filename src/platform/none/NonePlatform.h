#pragma once
// Inert adapters for programs without a display (the command-line tool's
// check loads a project on them). Widgets keep what they are given so the
// core reads back its own settings; nothing is shown, started, played,
// stored or recorded.

#include <memory>

#include "platform/ports/IPlatform.h"

namespace ambrelet::none {

class NonePlatform : public IPlatform {
 public:
  NonePlatform();
  ~NonePlatform() override;

  std::unique_ptr<IWindow> CreateWindow() override;
  std::unique_ptr<IImageControl> CreateImageControl() override;
  std::unique_ptr<ILabelControl> CreateLabel() override;
  std::unique_ptr<IEditControl> CreateEdit(EditKind kind) override;
  std::unique_ptr<IBrowser> CreateBrowser() override;
  std::unique_ptr<IWebPanel> CreateWebPanel(IWindow& host) override;
  std::unique_ptr<ITimer> CreateTimer() override;
  std::unique_ptr<ISoundPlayer> CreateSoundPlayer() override;

  IShell& Shell() override;
  ISettingsStore& Settings() override;
  IDialogs& Dialogs() override;
  IScreen& Screen() override;
  IPictureDecoder& PictureDecoder() override;

  void Quit() override {}
  void MinimizeApplication() override {}

 private:
  struct Services;
  std::unique_ptr<Services> services_;
};

}  // namespace ambrelet::none
