#pragma once
// What every GTK adapter offers besides its port: the native widget, and
// for widgets that hold children, the container children are put into.
// SetParent of a control finds its parent's container through this.

#include <gtk/gtk.h>

#include "platform/ports/Geometry.h"

namespace ambrelet::gtk {

class IGtkNative {
 public:
  virtual ~IGtkNative() = default;
  virtual GtkWidget* NativeWidget() const = 0;
  // A GtkFixed (or another container placing children by position) that
  // child controls are put into; nullptr when the widget holds none.
  virtual GtkWidget* ChildContainer() const { return nullptr; }
};

// A child control whose place depends on its parent's size (anchors). A
// container that places its children itself (the skinned window's) asks
// it while allocating, so the child takes its new bounds in the same
// layout pass as the window, not one frame later. The child widget
// carries it as object data under kPlacedChildKey; such a container
// carries kPlacingContainerKey.
class IPlacedChild {
 public:
  virtual ~IPlacedChild() = default;
  virtual Rect BoundsIn(Size parent) const = 0;
};
inline constexpr char kPlacedChildKey[] = "ambrelet-placed-child";
inline constexpr char kPlacingContainerKey[] = "ambrelet-placing-container";

}  // namespace ambrelet::gtk
