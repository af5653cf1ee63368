#pragma once
// A panel: an additional skinned top-level window. "Free" panels are
// dragged by the user, "Relative" and "Menu" panels stick to the host
// window, and a menu hides itself when the pointer leaves it.

#include <memory>
#include <span>
#include <string>

#include "platform/ports/Widgets.h"
#include "platform/ports/Services.h"
#include "project/KeyReader.h"
#include "runtime/TBVisual.h"

namespace ambrelet {

class TWexForm;

class TBPanel : public TBVisual {
 public:
  // Its block name in ObjectKinds.
  static constexpr std::string_view kBlock = "Panel";

  explicit TBPanel(TQXBuilder& owner);
  ~TBPanel() override;

  void ReadKey(const std::string& line, int mode) override;
  // One reader per key of the kind's description.
  static std::span<const KeyReader<TBPanel>> KeyReaders();
  IWidget* OfferedControl() const override { return Window_.get(); }
  IWidget* OfferedParent() const override { return Window_.get(); }
  bool RunCommand(TBAction& action) override;

  IWindow& Form() const { return *Window_; }
  TWexForm& SkinForm() const { return *Form_; }
  const std::string& Style() const { return Style_; }
  const std::string& PanelName() const { return PanelName_; }
  // The anchor flags of the window (from "Alignment").
  Anchors WindowAnchors() const { return Anchors_; }
  bool FollowsHost() const { return Style_ == "Relative" || Style_ == "Menu"; }

  // "Show" and "Hide" commands.
  void Show();
  void Hide();
  // "Move" command: the user drags the panel.
  void StartDrag();

  // Places a "Relative" or "Menu" panel relative to the host window.
  void FollowHost();
  // The window's show handler: a menu starts its hide timer.
  void PanelShow();
  // The hide timer's tick: hides a menu once the pointer is off its
  // visible pixels.
  void TimerTimer();
  // Mouse-down on a free panel's picture.
  void MovePanelLayer(const MouseEvent& event);
  // After a state re-read the panel: skin mode 4, threshold 100, shape 4,
  // the picture's size, FollowHost.
  void StateFollowUp() override;
  void LoadFollowUp() override { Window_->SetAccessible(AccessibleRole::Panel, PanelName_); }

  ITimer& HideTimer() const { return *Timer_; }

  std::string Bitmap;
  int Top = 0;
  int Left = 0;
  std::string Alignment;

 private:
  class WindowEvents;
  void ApplyStyle();
  // The size of the panel's picture, or the window's size when none.
  Size PictureSize() const;

  std::unique_ptr<IWindow> Window_;
  std::unique_ptr<TWexForm> Form_;
  std::unique_ptr<ITimer> Timer_;
  std::unique_ptr<WindowEvents> Events_;
  std::string PanelName_;
  std::string Style_;
  Anchors Anchors_ = kDefaultAnchors;
};

}  // namespace ambrelet
