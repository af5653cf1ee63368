#pragma once
// A borderless skinned top-level window. The core paints it (one copy of
// its composed image, nothing erased before) and gives it its outline,
// which is both the visible shape and the input shape (X11 SHAPE): a press
// on a cut-out part goes to whatever lies below. Child controls and web
// panels are placed by position in its ChildContainer.

#include <gtk/gtk.h>

#include "platform/gtk/GtkNative.h"
#include "platform/gtk/GtkSkinInput.h"
#include "platform/gtk/GtkSkinStaging.h"
#include "platform/ports/Widgets.h"

namespace ambrelet::gtk {

class GtkSkinWindow : public IWindow, public IGtkNative {
 public:
  GtkSkinWindow();
  ~GtkSkinWindow() override;
  GtkSkinWindow(const GtkSkinWindow&) = delete;
  GtkSkinWindow& operator=(const GtkSkinWindow&) = delete;

  // IWidget
  Rect GetBounds() const override { return bounds_; }
  void SetBounds(const Rect& bounds) override;
  bool IsVisible() const override;
  void SetVisible(bool visible) override;
  void BringToFront() override;
  void Invalidate() override;
  void SetAccessible(AccessibleRole role, const std::string& name) override;
  // ISkinSurface
  void SetSurfaceListener(ISurfaceListener* listener) override { listener_ = listener; }
  void SetRegion(const std::vector<Rect>* rects) override;
  void SetTooltip(const std::string& text) override;
  // IWindow
  void SetWindowListener(IWindowListener* listener) override { window_listener_ = listener; }
  void SetTitle(const std::string& title) override;
  void SetKeepAbove(bool above) override;
  void SetMinSize(int width, int height) override;
  WindowState GetState() const override { return state_; }
  void SetState(WindowState state) override;
  void StartMoveDrag() override;
  void StartResizeDrag() override;
  void SendToBack() override;
  void SetInputEnabled(bool enabled) override;
  void SetBackgroundColour(Colour colour) override;
  void CenterOnScreen() override;
  void Close() override;
  // IGtkNative
  GtkWidget* NativeWidget() const override { return window_; }
  GtkWidget* ChildContainer() const override { return fixed_; }

 private:
  void ApplyShapes();
  void ReportSize(int width, int height);
  void CurrentPointer(guint& button, int& x_root, int& y_root, guint32& time) const;

  void WatchFrameClock(GdkFrameClock* clock);
  static void OnLayout(GdkFrameClock*, gpointer);
  static void OnAfterPaint(GdkFrameClock*, gpointer);
  static void OnRealize(GtkWidget*, gpointer);
  static void OnUnrealize(GtkWidget*, gpointer);
  static gboolean OnDraw(GtkWidget*, cairo_t*, gpointer);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean OnButtonRelease(GtkWidget*, GdkEventButton*, gpointer);
  static gboolean OnMotion(GtkWidget*, GdkEventMotion*, gpointer);
  static gboolean OnCrossing(GtkWidget*, GdkEventCrossing*, gpointer);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState*, gpointer);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer);
  static void OnMap(GtkWidget*, gpointer);
  static void OnDestroy(GtkWidget*, gpointer);

  GtkWidget* window_ = nullptr;
  GtkWidget* fixed_ = nullptr;
  ISurfaceListener* listener_ = nullptr;
  IWindowListener* window_listener_ = nullptr;
  Rect bounds_;
  WindowState state_ = WindowState::Normal;
  GdkFrameClock* clock_ = nullptr;
  // The skin on its way to the X server, at device pixels.
  SkinStaging staging_;
  bool size_pending_ = false;  // a reported size waits for the layout
  bool direct_frame_ = false;  // this frame paints straight into the window
  bool has_region_ = false;
  std::vector<Rect> region_;
  bool input_enabled_ = true;
  Colour background_ = 0xF0F0F0;
  PointerTracker pointer_;
};

}  // namespace ambrelet::gtk
