#pragma once
// An edit field: a GtkEntry, or for address bars a combo box whose entry
// keeps the addresses typed so far in its drop-down list.

#include "platform/gtk/GtkControl.h"

namespace ambrelet::gtk {

class GtkEdit : public GtkControl<IEditControl> {
 public:
  explicit GtkEdit(EditKind kind);

  EditKind Kind() const override { return kind_; }
  // The entry of an address combo is named like the combo.
  void SetAccessible(AccessibleRole role, const std::string& name) override {
    GtkControl::SetAccessible(role, name);
    if (GTK_IS_BIN(Root()) && gtk_bin_get_child(GTK_BIN(Root())))
      SetAccessibleOf(gtk_bin_get_child(GTK_BIN(Root())), role, name);
  }
  void SetEditListener(IEditListener* listener) override { listener_ = listener; }
  // Labels and views placed on this control lie on an overlay above it.
  GtkWidget* ChildContainer() const override { return OverlayContainer(); }
  void SetText(const std::string& text) override;
  std::string Text() const override;
  void SetColour(Colour colour) override;
  void SetFont(const FontSpec& font) override;
  void SetBorder(bool shown) override;
  void SetItemHeight(int height) override;

  GtkEntry* Entry() const { return entry_; }

 private:
  void ApplyStyle();
  static void OnChanged(GtkEditable*, gpointer);
  static void OnActivate(GtkEntry*, gpointer);
  static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer);
  static void OnComboChanged(GtkComboBox*, gpointer);

  EditKind kind_;
  GtkEntry* entry_;
  GtkWidget* button_ = nullptr;  // an address bar's drop-down button
  bool border_ = true;
  IEditListener* listener_ = nullptr;
  bool setting_ = false;
  Colour colour_ = 0xffffff;
  FontSpec font_;
  int item_height_ = 0;
};

}  // namespace ambrelet::gtk
