#pragma once
// What every GTK adapter offers besides its port: the native widget, and
// for widgets that hold children, the container children are put into.
// SetParent of a control finds its parent's container through this.

#include <gtk/gtk.h>

namespace ambrelet::gtk {

class IGtkNative {
 public:
  virtual ~IGtkNative() = default;
  virtual GtkWidget* NativeWidget() const = 0;
  // A GtkFixed (or another container placing children by position) that
  // child controls are put into; nullptr when the widget holds none.
  virtual GtkWidget* ChildContainer() const { return nullptr; }
};

}  // namespace ambrelet::gtk
