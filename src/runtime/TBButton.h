#pragma once
// A picture button with four pictures, a press action and a click sound.

#include <memory>
#include <span>
#include <string>

#include "platform/ports/Widgets.h"
#include "platform/ports/Services.h"
#include "project/KeyReader.h"
#include "runtime/TBVisual.h"

namespace ambrelet {

class TBAction;
class TWexButton;

class TBButton : public TBVisual {
 public:
  // Its block name in ObjectKinds.
  static constexpr std::string_view kBlock = "Button";

  explicit TBButton(TQXBuilder& owner);
  ~TBButton() override;

  // Button rule: "Object=Action" reads the press action, "Object=Behaviour"
  // the behaviour; at the closing "end" the click is wired.
  void LoadBlock(const Lines& lines, std::size_t& index, int mode) override;
  void ReadKey(const std::string& line, int mode) override;
  // One reader per key of the kind's description.
  static std::span<const KeyReader<TBButton>> KeyReaders();
  IWidget* OfferedControl() const override { return Control_.get(); }
  void LoadFollowUp() override {
    SetEnabled(true);
    NameForScreenReaders();
  }
  // A screen reader reads its hint, else its name.
  void NameForScreenReaders();

  TBAction& PressAction() const { return *PressAction_; }
  // Shows the normal or the disabled picture. The loader enables every
  // button right after its block.
  void SetEnabled(bool enabled);
  bool IsEnabled() const;

  TWexButton& Visual() const { return *Visual_; }
  IImageControl& Control() const { return *Control_; }

  // Click handler: the press action, then the sound.
  void Click();
  // Mouse-down handler of "Move" and "Resize" buttons: the sound, then the
  // press action.
  void MouseDown(const MouseEvent& event);
  void PlayClickSound();
  // The sound player's file name (becomes the full path once found below
  // the project folder).
  const std::string& SoundFileName() const { return SoundFile_; }
  // True once the mouse-down wiring replaced the click.
  bool WiredToMouseDown() const { return MouseDownWired_; }

  // After a state re-read the button: skin mode 4, threshold 100, shape 4,
  // enable, repaint, Reposition.
  void StateFollowUp() override;
  void Reposition();

  std::string Hint;
  std::string Navigationtarget;
  std::string Pressaction = "Nothing";
  std::string Pressed;
  std::string Mask;
  std::string Touched;
  std::string Disabled;
  std::string Sound = "<NoSound>";
  std::string Alignment;
  std::string Target;
  int Top = 0;
  int Left = 0;

 protected:
  TBAction* PressActionToRead() override { return PressAction_; }

 private:
  void WireClick();

  std::unique_ptr<IImageControl> Control_;
  std::unique_ptr<TWexButton> Visual_;
  std::unique_ptr<ISoundPlayer> Player_;
  std::string SoundFile_;
  TBAction* PressAction_;  // owned by the host window
  bool MouseDownWired_ = false;
};

}  // namespace ambrelet
