#pragma once
// A one-line edit field: simple, kept in the settings store from one run to
// the next ("Registry Buffered"), or an address bar bound to a web view.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/ports/Widgets.h"
#include "platform/ports/IBrowser.h"
#include "project/KeyReader.h"
#include "runtime/TBVisual.h"

namespace ambrelet {


class TBEdit : public TBVisual {
 public:
  // Its block name in ObjectKinds.
  static constexpr std::string_view kBlock = "Edit";

  explicit TBEdit(TQXBuilder& owner);
  ~TBEdit() override;

  void ReadKey(const std::string& line, int mode) override;
  // One reader per key of the kind's description.
  static std::span<const KeyReader<TBEdit>> KeyReaders();
  // A font key: the value is read (a bad number throws) even without a
  // control; the font changes only with one.
  void ApplyFont(void (*set)(FontSpec&, const std::string&), const std::string& value);
  IWidget* OfferedControl() const override { return Control_.get(); }
  void StateFollowUp() override { Reposition(); }
  void LoadFollowUp() override {
    if (Control_) Control_->SetAccessible(AccessibleRole::Text, Name());
  }
  std::optional<std::string> PropertyValue(const std::string& property) const override;
  bool RunCommand(TBAction& action) override;

  const std::string& Style() const { return Style_; }
  // nullptr when the style made no control.
  IEditControl* Control() const { return Control_.get(); }
  // The browser an address bar navigates; nullptr otherwise.
  IBrowser* BoundBrowser() const { return BoundBrowser_; }
  const std::string& BoundViewName() const { return BoundViewName_; }
  bool IsRegistryBuffered() const { return Style_ == "Registry Buffered"; }
  bool IsAddressBar() const;
  // The settings section: the program file name.
  std::string SettingsSection() const;

  // "Set Text": a change, so a "Registry Buffered" field saves it.
  void SetTextCommand(const std::string& text);
  // "Navigate": address bars navigate their browser to their text.
  void NavigateCommand();
  // From before-navigate of the bound browser.
  void SetAddressText(const std::string& url);

  // Settings store: section = program file name, value name = the Name
  // read before the Style line (empty when none was).
  void SaveText();
  void LoadText();

  // Placement after a state re-read the field.
  void Reposition();

  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  std::string Alignment;
  bool ThreeD = false;
  FontSpec Font;

 private:
  class Listener;
  void CreateControl(const std::string& style);

  std::string Style_;
  std::unique_ptr<IEditControl> Control_;
  std::unique_ptr<Listener> Listener_;
  IBrowser* BoundBrowser_ = nullptr;
  std::string BoundViewName_;
  // The value name is the Name as it was when the control was made.
  std::string SettingsName_;
};

}  // namespace ambrelet
