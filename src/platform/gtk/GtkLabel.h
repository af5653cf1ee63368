#pragma once
// A one-line text label; presses on it go to the core.

#include "platform/gtk/GtkControl.h"

namespace ambrelet::gtk {

class GtkLabel : public GtkControl<ILabelControl> {
 public:
  GtkLabel();

  void SetText(const std::string& text) override;
  std::string Text() const override { return text_; }
  // The label inside reads its text; the box around it stays a filler.
  void SetAccessible(AccessibleRole role, const std::string& name) override { SetAccessibleOf(label_, role, name); }
  void SetColour(Colour colour) override;
  void SetTransparent(bool transparent) override;
  void SetFont(const FontSpec& font) override;
  void SetMouseDownHandler(ISurfaceListener* listener) override { listener_ = listener; }

  GtkWidget* LabelWidget() const { return label_; }

 private:
  void ApplyStyle();
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer);

  GtkWidget* label_;
  std::string text_;
  ISurfaceListener* listener_ = nullptr;
  Colour colour_ = 0xffffff;
  bool transparent_ = false;
  FontSpec font_;
};

}  // namespace ambrelet::gtk
