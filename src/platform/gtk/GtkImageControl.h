#pragma once
// A skinned child control (the image button): a widget with its own
// window that the core paints and shapes like a skinned top-level window,
// with the same outline for drawing and for input. Screen readers see a
// push button with the action "click"; Tab reaches it, Enter or Space
// clicks it.

#include "platform/gtk/GtkAccessible.h"
#include "platform/gtk/GtkControl.h"
#include "platform/gtk/GtkSkinInput.h"
#include "platform/gtk/GtkSkinStaging.h"

namespace ambrelet::gtk {

class GtkImageControl : public GtkControl<IImageControl>, public IAccessibleButton {
 public:
  GtkImageControl();
  ~GtkImageControl() override;
  // Labels and views placed on this control lie on an overlay above it.
  GtkWidget* ChildContainer() const override { return OverlayContainer(); }

  void SetBounds(const Rect& bounds) override;
  void SetSurfaceListener(ISurfaceListener* listener) override { listener_ = listener; }
  void SetRegion(const std::vector<Rect>* rects) override;
  void SetTooltip(const std::string& text) override;
  // IAccessibleButton
  void AccessibleClick() override;
  bool AccessiblePressed() const override { return key_held_ || (pointer_.LeftHeld() && pointer_.Inside()); }

 private:
  static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer);
  static void OnSizeAllocate(GtkWidget*, GdkRectangle*, gpointer);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion*, gpointer);
  static gboolean OnCrossing(GtkWidget*, GdkEventCrossing*, gpointer);
  static gboolean OnKey(GtkWidget*, GdkEventKey*, gpointer);
  static gboolean OnFocus(GtkWidget*, GdkEventFocus*, gpointer);

  ISurfaceListener* listener_ = nullptr;
  // The outline, kept to clip our own drawing (nullptr: none).
  cairo_region_t* region_ = nullptr;
  Size size_;
  PointerTracker pointer_;
  SkinStaging staging_;
  bool key_held_ = false;
  // The keyboard focus shows the pointer-over picture (see OnFocus).
  bool focus_shown_ = false;
};

}  // namespace ambrelet::gtk
