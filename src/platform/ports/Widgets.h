#pragma once
// Ports for windows and child controls. The core asks for what it needs in
// its own terms; adapters translate (platform/gtk) or record (platform/fake).

#include <string>
#include <vector>

#include "platform/ports/Geometry.h"

namespace ambrelet {

class Bitmap32;

// What a widget is to a screen reader.
enum class AccessibleRole { Window, Button, Panel, Label, Text, WebView };

// Anything that can be placed: a top-level window or a child control.
class IWidget {
 public:
  virtual ~IWidget() = default;
  // Relative to the parent for child controls, to the screen for windows.
  virtual Rect GetBounds() const = 0;
  virtual void SetBounds(const Rect& bounds) = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetVisible(bool visible) = 0;
  // Moves the widget in front of its siblings.
  virtual void BringToFront() = 0;
  // Asks for a repaint.
  virtual void Invalidate() = 0;
  // How screen readers present it: its role and the name they read out.
  // Labels are read by their text; name is then what they describe.
  virtual void SetAccessible(AccessibleRole /*role*/, const std::string& /*name*/) {}
};

// A child control inside a window or inside another control.
class IControl : public IWidget {
 public:
  // nullptr takes the control off every window: it is not shown.
  virtual void SetParent(IWidget* parent) = 0;
  virtual IWidget* Parent() const = 0;
  virtual Anchors GetAnchors() const = 0;
  virtual void SetAnchors(Anchors anchors) = 0;
  virtual bool IsEnabled() const = 0;
  virtual void SetEnabled(bool enabled) = 0;
};

struct MouseEvent {
  MouseButton button = MouseButton::Left;
  ShiftState shift = 0;
  int x = 0;
  int y = 0;
};

// What a painted surface reports. The core's painted-window logic
// implements it; adapters call it from their event handlers.
class ISurfaceListener {
 public:
  virtual ~ISurfaceListener() = default;
  // The finished image of the client area, copied to the screen in one
  // block; nullptr paints nothing.
  virtual const Bitmap32* OnPaint(int width, int height) = 0;
  virtual void OnMouseDown(const MouseEvent&) {}
  virtual void OnMouseUp(const MouseEvent&) {}
  virtual void OnMouseMove(ShiftState, int /*x*/, int /*y*/) {}
  virtual void OnMouseEnter() {}
  virtual void OnMouseLeave() {}
  // Left button pressed and released inside the control; raised before
  // OnMouseUp.
  virtual void OnClick() {}
  // The surface got a new size (from the user, the window manager or a
  // SetBounds call).
  virtual void OnResize(int /*width*/, int /*height*/) {}
};

// A surface painted from a 32-bit picture and shaped by a region.
class ISkinSurface {
 public:
  virtual ~ISkinSurface() = default;
  virtual void SetSurfaceListener(ISurfaceListener* listener) = 0;
  // The window's outline as a union of rectangles; also its input shape.
  // nullptr removes the region (the whole rectangle shows).
  virtual void SetRegion(const std::vector<Rect>* rects) = 0;
  virtual void SetTooltip(const std::string& text) = 0;
};

// Events of a top-level window beyond painting and the mouse.
class IWindowListener {
 public:
  virtual ~IWindowListener() = default;
  virtual void OnShown() {}
  virtual void OnMoved(int /*x*/, int /*y*/) {}
  // The user or the window manager asks to close; the core decides.
  virtual void OnCloseRequest() {}
};

// A borderless skinned top-level window (host window, panel window,
// background window).
class IWindow : public IWidget, public ISkinSurface {
 public:
  virtual void SetWindowListener(IWindowListener* listener) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetKeepAbove(bool above) = 0;
  virtual void SetMinSize(int width, int height) = 0;
  virtual WindowState GetState() const = 0;
  virtual void SetState(WindowState state) = 0;
  // The window follows the pointer until the button is released.
  virtual void StartMoveDrag() = 0;
  // Interactive resize from the south-east edge.
  virtual void StartResizeDrag() = 0;
  // Puts the window behind every other window.
  virtual void SendToBack() = 0;
  // A window that takes no input (the background window).
  virtual void SetInputEnabled(bool enabled) = 0;
  virtual void SetBackgroundColour(Colour colour) = 0;
  // Centres the window on the screen.
  virtual void CenterOnScreen() = 0;
  // Destroys the native window; the object stays but shows nothing.
  virtual void Close() = 0;
};

// A skinned child control (image button).
class IImageControl : public IControl, public ISkinSurface {};

enum FontStyleFlag : unsigned {
  kFontBold = 1,
  kFontItalic = 2,
  kFontUnderline = 4,
  kFontStrikeOut = 8,
};

struct FontSpec {
  std::string name;
  Colour colour = 0;
  int height = 0;  // negative: character height in pixels
  unsigned styles = 0;
};

// A one-line text label.
class ILabelControl : public IControl {
 public:
  // An ampersand underlines the next character; a doubled one shows one.
  virtual void SetText(const std::string& text) = 0;
  virtual std::string Text() const = 0;
  virtual void SetColour(Colour colour) = 0;
  virtual void SetTransparent(bool transparent) = 0;
  virtual void SetFont(const FontSpec& font) = 0;
  // Pressing the label reports here (any button).
  virtual void SetMouseDownHandler(ISurfaceListener* listener) = 0;
};

enum class EditKind { SingleLine, AddressCombo };

class IEditListener {
 public:
  virtual ~IEditListener() = default;
  virtual void OnTextChanged() {}
  virtual void OnFocusLost() {}
  // Enter was pressed; the key is consumed.
  virtual void OnEnter() {}
  // An address was picked from the drop-down list.
  virtual void OnPicked(const std::string& /*text*/) {}
};

// An address bar without its border is placed larger than designed by the
// frame and drop-down button it hides: the frame's 3 pixels on every side,
// and on the right the button as well, 19 pixels in all. Its field keeps
// to the designed rectangle inside.
inline constexpr int kHiddenComboFrame = 3;
inline constexpr int kHiddenComboRight = 19;

class IEditControl : public IControl {
 public:
  virtual EditKind Kind() const = 0;
  virtual void SetEditListener(IEditListener* listener) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual std::string Text() const = 0;
  virtual void SetColour(Colour colour) = 0;
  virtual void SetFont(const FontSpec& font) = 0;
  // Border (and drop-down button of an address combo).
  virtual void SetBorder(bool shown) = 0;
  virtual void SetItemHeight(int height) = 0;
};

}  // namespace ambrelet
