#pragma once
// Screen readers (ATK, and through it the AT-SPI bus) and the keyboard:
// roles and names of our widgets, the skinned button's "click" action and
// pressed state, and Tab moving through a window's controls in their
// stacking order.

#include <gtk/gtk.h>

#include <string>

#include "platform/ports/Widgets.h"

namespace ambrelet::gtk {

// What a skinned button does for a screen reader.
class IAccessibleButton {
 public:
  virtual ~IAccessibleButton() = default;
  virtual void AccessibleClick() = 0;
  virtual bool AccessiblePressed() const = 0;
};

// Gives widget's accessible object its role and name.
void SetAccessibleOf(GtkWidget* widget, AccessibleRole role, const std::string& name);

// A drawing area that screen readers see as a push button with the action
// "click", which reaches button (set with SetAccessibleButton) from the
// main loop, never while the bus call is still answered.
GtkWidget* NewSkinButtonArea();
void SetAccessibleButton(GtkWidget* area, IAccessibleButton* button);

// Tab and Shift+Tab through container's children in stacking order (the
// one at the back first), each child's own controls in their order: the
// focus handler of a container that places its children by position.
gboolean FocusInStackingOrder(GtkWidget* container, GtkDirectionType direction);

}  // namespace ambrelet::gtk
