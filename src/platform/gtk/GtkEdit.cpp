#include "platform/gtk/GtkEdit.h"

#include "platform/gtk/GtkCss.h"

namespace ambrelet::gtk {
namespace {

void FindToggleButton(GtkWidget* widget, gpointer found_ptr) {
  auto** found = static_cast<GtkWidget**>(found_ptr);
  if (*found) return;
  if (GTK_IS_TOGGLE_BUTTON(widget)) *found = widget;
  else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), &FindToggleButton, found_ptr);
}

// The combo's drop-down button: an internal child that GTK hands out to
// no one but the walk over internal children.
GtkWidget* DropDownButton(GtkWidget* combo) {
  GtkWidget* found = nullptr;
  gtk_container_forall(GTK_CONTAINER(combo), &FindToggleButton, &found);
  return found;
}

}  // namespace

GtkEdit::GtkEdit(EditKind kind)
    : GtkControl<IEditControl>(kind == EditKind::AddressCombo ? gtk_combo_box_text_new_with_entry()
                                                              : gtk_entry_new()),
      kind_(kind) {
  entry_ = kind == EditKind::AddressCombo ? GTK_ENTRY(gtk_bin_get_child(GTK_BIN(Root()))) : GTK_ENTRY(Root());
  gtk_widget_show(GTK_WIDGET(entry_));
  FitDesignedHeight(Root());
  if (kind == EditKind::AddressCombo) {
    button_ = DropDownButton(Root());
    // Shown or hidden with the border only, not by a show-all above.
    if (button_) gtk_widget_set_no_show_all(button_, TRUE);
  }
  g_signal_connect(entry_, "changed", G_CALLBACK(&GtkEdit::OnChanged), this);
  g_signal_connect(entry_, "activate", G_CALLBACK(&GtkEdit::OnActivate), this);
  g_signal_connect(entry_, "focus-out-event", G_CALLBACK(&GtkEdit::OnFocusOut), this);
  if (kind == EditKind::AddressCombo) g_signal_connect(Root(), "changed", G_CALLBACK(&GtkEdit::OnComboChanged), this);
  ApplyStyle();
}

void GtkEdit::SetText(const std::string& text) {
  setting_ = true;
  gtk_entry_set_text(entry_, text.c_str());
  setting_ = false;
  if (listener_) listener_->OnTextChanged();
}

std::string GtkEdit::Text() const { return gtk_entry_get_text(entry_); }

void GtkEdit::SetColour(Colour colour) {
  colour_ = colour;
  ApplyStyle();
}

void GtkEdit::SetFont(const FontSpec& font) {
  font_ = font;
  ApplyStyle();
}

void GtkEdit::SetBorder(bool shown) {
  border_ = shown;
  gtk_entry_set_has_frame(entry_, shown);
  if (button_) gtk_widget_set_visible(button_, shown);
  ApplyStyle();
}

void GtkEdit::SetItemHeight(int height) {
  item_height_ = height;
  ApplyStyle();
}

void GtkEdit::ApplyStyle() {
  std::string css = CssFont(font_) + "background: " + CssColour(colour_) + "; ";
  if (item_height_ > 0) css += "min-height: " + std::to_string(item_height_) + "px; ";
  // Without a border the field is a plain rectangle (the theme's flat
  // field keeps a transparent frame and round corners).
  if (!border_) css += "border: none; border-radius: 0; box-shadow: none; ";
  // A borderless address bar is placed larger by the frame and button it
  // hides; its field keeps to the designed rectangle inside.
  if (button_ && !border_) {
    const std::string frame = std::to_string(kHiddenComboFrame) + "px";
    css += "margin: " + frame + " " + std::to_string(kHiddenComboRight) + "px " + frame + " " + frame + "; ";
  }
  SetWidgetCss(GTK_WIDGET(entry_), css);
}

void GtkEdit::OnChanged(GtkEditable*, gpointer self_ptr) {
  auto* self = static_cast<GtkEdit*>(self_ptr);
  if (!self->setting_ && self->listener_) self->listener_->OnTextChanged();
}

void GtkEdit::OnActivate(GtkEntry* entry, gpointer self_ptr) {
  auto* self = static_cast<GtkEdit*>(self_ptr);
  if (self->kind_ == EditKind::AddressCombo) {
    // Typed addresses go into the drop-down list, newest first, once.
    std::string text = gtk_entry_get_text(entry);
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(self->Root()));
    GtkTreeIter iter;
    bool known = false;
    for (bool ok = gtk_tree_model_get_iter_first(model, &iter); ok; ok = gtk_tree_model_iter_next(model, &iter)) {
      gchar* item = nullptr;
      gtk_tree_model_get(model, &iter, 0, &item, -1);
      known = known || (item && text == item);
      g_free(item);
    }
    if (!text.empty() && !known) gtk_combo_box_text_prepend_text(GTK_COMBO_BOX_TEXT(self->Root()), text.c_str());
  }
  if (self->listener_) self->listener_->OnEnter();
}

gboolean GtkEdit::OnFocusOut(GtkWidget*, GdkEvent*, gpointer self_ptr) {
  auto* self = static_cast<GtkEdit*>(self_ptr);
  if (self->listener_) self->listener_->OnFocusLost();
  return FALSE;
}

void GtkEdit::OnComboChanged(GtkComboBox* combo, gpointer self_ptr) {
  auto* self = static_cast<GtkEdit*>(self_ptr);
  if (gtk_combo_box_get_active(combo) < 0 || !self->listener_) return;
  gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combo));
  std::string picked = text ? text : "";
  g_free(text);
  self->listener_->OnPicked(picked);
}

}  // namespace ambrelet::gtk
