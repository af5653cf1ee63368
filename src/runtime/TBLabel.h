#pragma once
// A label: a line of text on a window, showing a fixed text, the page
// title or the status text; also a handle for dragging its window.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/ports/Widgets.h"
#include "project/KeyReader.h"
#include "runtime/TBVisual.h"

namespace ambrelet {

class TBLabel : public TBVisual {
 public:
  // Its block name in ObjectKinds.
  static constexpr std::string_view kBlock = "Label";

  explicit TBLabel(TQXBuilder& owner);
  ~TBLabel() override;

  void ReadKey(const std::string& line, int mode) override;
  // One reader per key of the kind's description.
  static std::span<const KeyReader<TBLabel>> KeyReaders();
  // A font key: set changes the font, which then goes to the control.
  void ApplyFont(void (*set)(FontSpec&, const std::string&), const std::string& value);
  IWidget* OfferedControl() const override { return Control_.get(); }
  void StateFollowUp() override { Reposition(); }
  // Read out by its text; the name says what it is.
  void LoadFollowUp() override { Control_->SetAccessible(AccessibleRole::Label, Name()); }
  std::optional<std::string> PropertyValue(const std::string& property) const override;

  const std::string& Style() const { return Style_; }
  // What the web views call for "Page Title" and "Status" labels.
  void ShowText(const std::string& text);
  // The text now shown (read by the text variables).
  std::string Caption() const;

  ILabelControl& Control() const { return *Control_; }

  // Mouse-down on the label: handed to the skinned window it lies on.
  void StartMoveItemLabel(const MouseEvent& event);
  // Placement after a state re-read the label.
  void Reposition();

  std::string Text;
  std::string Hint;
  std::string Navigationtarget;
  std::string Pressaction;
  std::string Target;
  int Top = 0;
  int Left = 0;
  int Width = 0;
  std::string Alignment;
  FontSpec Font;

 private:
  class MouseForwarder;

  std::string Style_;
  std::unique_ptr<ILabelControl> Control_;
  std::unique_ptr<MouseForwarder> Mouse_;
};

}  // namespace ambrelet
