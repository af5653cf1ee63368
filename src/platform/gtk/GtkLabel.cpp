/*
 * Puts a left- and top-aligned single-line GtkLabel inside an event box that receives presses and
 * paints the background. Text, colour, transparency and font are stored in fields. Each style
 * setter rebuilds the CSS of both widgets from the stored font, colour and transparency through
 * ApplyStyle, so changing one setting keeps the others. Button presses become MouseEvents for the
 * listener.
 */
#include "platform/gtk/GtkLabel.h"

#include "platform/gtk/GtkCss.h"

namespace ambrelet::gtk {

namespace {
// Our class has GTK's name; reach GTK's type by its global name.
::GtkLabel* NativeLabel(GtkWidget* widget) { return reinterpret_cast<::GtkLabel*>(widget); }
// Button 3 maps to Right and 2 to Middle; any other number, including 1, maps to Left.
MouseButton ButtonOf(guint button) {
  return button == 3 ? MouseButton::Right : button == 2 ? MouseButton::Middle : MouseButton::Left;
}
// The held-button bits come from the number of the pressed button, not from state. For example, a
// right press with Shift held gives kShiftShift | kShiftRight.
ShiftState ShiftOf(guint state, guint button) {
  ShiftState shift = 0;
  if (state & GDK_SHIFT_MASK) shift |= kShiftShift;
  if (state & GDK_MOD1_MASK) shift |= kShiftAlt;
  if (state & GDK_CONTROL_MASK) shift |= kShiftCtrl;
  if (button == 1) shift |= kShiftLeft;
  if (button == 3) shift |= kShiftRight;
  if (button == 2) shift |= kShiftMiddle;
  return shift;
}
}  // namespace

GtkLabel::GtkLabel() : GtkControl<ILabelControl>(gtk_event_box_new()) {
  label_ = gtk_label_new(nullptr);
  gtk_label_set_xalign(NativeLabel(label_), 0.0f);
  gtk_label_set_yalign(NativeLabel(label_), 0.0f);
  gtk_label_set_single_line_mode(NativeLabel(label_), TRUE);
  gtk_container_add(GTK_CONTAINER(Root()), label_);
  gtk_widget_show(label_);
  gtk_widget_add_events(Root(), GDK_BUTTON_PRESS_MASK);
  g_signal_connect(Root(), "button-press-event", G_CALLBACK(&GtkLabel::OnButtonPress), this);
  ApplyStyle();
}

void GtkLabel::SetText(const std::string& text) {
  text_ = text;
  // text_ keeps the text as given, which is what Text() returns; the widget gets its MnemonicText
  // form.
  gtk_label_set_text_with_mnemonic(NativeLabel(label_), MnemonicText(text).c_str());
}

void GtkLabel::SetColour(Colour colour) {
  colour_ = colour;
  ApplyStyle();
}

void GtkLabel::SetTransparent(bool transparent) {
  transparent_ = transparent;
  // Without a visible window of its own, the event box paints no background.
  gtk_event_box_set_visible_window(GTK_EVENT_BOX(Root()), !transparent);
  ApplyStyle();
}

void GtkLabel::SetFont(const FontSpec& font) {
  font_ = font;
  ApplyStyle();
}

void GtkLabel::ApplyStyle() {
  SetWidgetCss(label_, CssFont(font_));
  SetWidgetCss(Root(), transparent_ ? "background: none; " : "background: " + CssColour(colour_) + "; ");
}

gboolean GtkLabel::OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self_ptr) {
  auto* self = static_cast<GtkLabel*>(self_ptr);
  // Double and triple presses have other event types and are left unhandled, as are all presses
  // when no listener is set.
  if (event->type != GDK_BUTTON_PRESS || !self->listener_) return FALSE;
  MouseEvent mouse{ButtonOf(event->button), ShiftOf(event->state, event->button), static_cast<int>(event->x),
                   static_cast<int>(event->y)};
  self->listener_->OnMouseDown(mouse);
  return TRUE;
}

}  // namespace ambrelet::gtk
