#pragma once
// A place for child controls on top of a control that is no window (a
// browser, a picture button, an edit field): a GtkLayout (windows of its
// own), in the same window as the control and in front of it, always
// covering exactly the control's area, so children are clipped to it. The
// control's own input passes through where no child is.

#include <gtk/gtk.h>

namespace ambrelet::gtk {

class GtkControlOverlay {
 public:
  explicit GtkControlOverlay(GtkWidget* control);
  ~GtkControlOverlay();
  GtkControlOverlay(const GtkControlOverlay&) = delete;
  GtkControlOverlay& operator=(const GtkControlOverlay&) = delete;

  // The GtkLayout children are put into.
  GtkWidget* Container() const { return fixed_; }

 private:
  // Puts the overlay into the nearest GtkFixed around the control, over
  // the control's area, and in front of it.
  void Follow();
  static void OnControlChanged(GtkWidget*, gpointer self);
  static void OnControlAllocate(GtkWidget*, GdkRectangle*, gpointer self);
  static gboolean FollowLater(gpointer self);

  GtkWidget* control_;
  GtkWidget* fixed_;
  GtkWidget* placed_in_ = nullptr;  // weak
  guint idle_ = 0;
};

}  // namespace ambrelet::gtk
