#pragma once
// The common part of every GTK child control: placement inside the parent's
// GtkFixed, anchors, visibility, enabling and stacking. Each adapter derives
// from GtkControl<ItsPort> and hands its root widget to the constructor.

#include <gtk/gtk.h>

#include <memory>
#include <utility>

#include "platform/gtk/GRef.h"
#include "platform/gtk/GtkAccessible.h"
#include "platform/gtk/GtkControlOverlay.h"
#include "platform/gtk/GtkNative.h"
#include "platform/ports/Anchoring.h"
#include "platform/ports/Widgets.h"

namespace ambrelet::gtk {

template <class Port>
class GtkControl : public Port, public IGtkNative, public IPlacedChild {
 public:
  explicit GtkControl(GtkWidget* root) : root_(GRef<GtkWidget>::Ref(root)) {
    // A window's show-all must not reveal a control the core hid.
    gtk_widget_set_no_show_all(root, TRUE);
    gtk_widget_show(root);
  }
  ~GtkControl() override {
    overlay_.reset();
    DetachFromContainer();
    gtk_widget_destroy(root_.get());
  }
  GtkControl(const GtkControl&) = delete;
  GtkControl& operator=(const GtkControl&) = delete;

  GtkWidget* NativeWidget() const override { return root_.get(); }

  Rect GetBounds() const override { return bounds_; }
  void SetBounds(const Rect& bounds) override {
    // Already there, placed for the parent's present size: GtkFixed would
    // queue a resize all the same, and the window would be painted again.
    if (container_ && !idle_ && bounds == bounds_ && bounds == placed_ && placed_parent_ == PlacementParentSize())
      return;
    bounds_ = bounds;
    placed_ = bounds;
    placed_parent_ = PlacementParentSize();
    Apply();
  }
  bool IsVisible() const override { return visible_; }
  void SetVisible(bool visible) override {
    visible_ = visible;
    gtk_widget_set_visible(root_.get(), visible);
  }
  void BringToFront() override {
    if (!container_) return;
    // GtkFixed paints its children in order: the last one is in front.
    GtkWidget* root = root_.get();
    g_object_ref(root);
    gtk_container_remove(GTK_CONTAINER(container_), root);
    PutChild(container_, root, bounds_.left, bounds_.top);
    g_object_unref(root);
  }
  void Invalidate() override { gtk_widget_queue_draw(root_.get()); }
  void SetAccessible(AccessibleRole role, const std::string& name) override {
    SetAccessibleOf(root_.get(), role, name);
  }

  void SetParent(IWidget* parent) override {
    DetachFromContainer();
    parent_ = parent;
    auto* native = dynamic_cast<IGtkNative*>(parent);
    GtkWidget* container = native ? native->ChildContainer() : nullptr;
    if (!container || !(GTK_IS_FIXED(container) || GTK_IS_LAYOUT(container))) return;
    container_ = container;
    // The window may go before its controls: then there is nothing to
    // detach from.
    g_object_add_weak_pointer(G_OBJECT(container_), reinterpret_cast<gpointer*>(&container_));
    PutChild(container_, root_.get(), bounds_.left, bounds_.top);
    placed_parent_ = PlacementParentSize();
    placed_by_container_ = g_object_get_data(G_OBJECT(container_), kPlacingContainerKey) != nullptr;
    if (placed_by_container_) g_object_set_data(G_OBJECT(root_.get()), kPlacedChildKey, static_cast<IPlacedChild*>(this));
    allocate_handler_ =
        g_signal_connect(container_, "size-allocate", G_CALLBACK(&GtkControl::OnParentAllocate), this);
    Apply();
  }
  IWidget* Parent() const override { return parent_; }
  Anchors GetAnchors() const override { return anchors_; }
  void SetAnchors(Anchors anchors) override { anchors_ = anchors; }
  Rect BoundsIn(Size parent) const override {
    // Before the parent's first real size the placement was made for it.
    if (placed_parent_.width <= 1 && placed_parent_.height <= 1) return placed_;
    return AnchoredBounds(placed_, placed_parent_, parent, anchors_);
  }
  bool IsEnabled() const override { return enabled_; }
  void SetEnabled(bool enabled) override {
    enabled_ = enabled;
    gtk_widget_set_sensitive(root_.get(), enabled);
  }

  // A control packed into a container of its owner's (the web panel's
  // browser) takes the size the container gives it; bounds are only kept.
  void SetManagedByOwner(bool managed) {
    managed_ = managed;
    if (managed) gtk_widget_set_size_request(root_.get(), -1, -1);
  }

 protected:
  GtkWidget* Root() const { return root_.get(); }
  // For controls that take children although they are no window: the
  // overlay above the control, made when the first child comes.
  GtkWidget* OverlayContainer() const {
    if (!overlay_) overlay_ = std::make_unique<GtkControlOverlay>(root_.get());
    return overlay_->Container();
  }

 private:
  // Containers place children by position: a window's GtkFixed, or the
  // GtkLayout of a control's overlay.
  static void PutChild(GtkWidget* container, GtkWidget* child, int x, int y) {
    if (GTK_IS_LAYOUT(container)) {
      gtk_layout_put(GTK_LAYOUT(container), child, x, y);
    } else {
      gtk_fixed_put(GTK_FIXED(container), child, x, y);
    }
  }
  Size ContainerSize() const {
    if (!container_) return {};
    return {gtk_widget_get_allocated_width(container_), gtk_widget_get_allocated_height(container_)};
  }
  // The parent size a placement is made for. A window's new size reaches
  // its container only once the server has answered; a placement made in
  // between is meant for the new size, not for the allocation still in
  // place (the main web view was stretched by the difference until the
  // next placement).
  Size PlacementParentSize() const {
    const Size allocated = ContainerSize();
    if ((allocated.width <= 1 && allocated.height <= 1) || parent_ == nullptr) return allocated;
    const Rect coming = parent_->GetBounds();
    if (coming.Width() <= 0 || coming.Height() <= 0) return allocated;
    return {coming.Width(), coming.Height()};
  }
  void Apply() {
    if (managed_) return;
    if (placed_by_container_) {
      // The container gives it its bounds (at least its minimum size, as
      // a size request would).
      gtk_widget_set_size_request(root_.get(), -1, -1);
      gtk_widget_queue_resize(root_.get());
    } else {
      gtk_widget_set_size_request(root_.get(), bounds_.Width() > 0 ? bounds_.Width() : 0,
                                  bounds_.Height() > 0 ? bounds_.Height() : 0);
    }
    if (!container_) return;
    if (GTK_IS_LAYOUT(container_)) {
      gtk_layout_move(GTK_LAYOUT(container_), root_.get(), bounds_.left, bounds_.top);
    } else {
      gtk_fixed_move(GTK_FIXED(container_), root_.get(), bounds_.left, bounds_.top);
    }
  }
  void DetachFromContainer() {
    if (idle_) g_source_remove(std::exchange(idle_, 0u));
    g_object_set_data(G_OBJECT(root_.get()), kPlacedChildKey, nullptr);
    placed_by_container_ = false;
    if (!container_) return;
    g_object_remove_weak_pointer(G_OBJECT(container_), reinterpret_cast<gpointer*>(&container_));
    g_signal_handler_disconnect(container_, allocate_handler_);
    if (gtk_widget_get_parent(root_.get()) == container_)
      gtk_container_remove(GTK_CONTAINER(container_), root_.get());
    container_ = nullptr;
  }
  // The parent got a new size: anchored edges follow. GTK does not allow a
  // new size request while it allocates, so the change waits for idle.
  static void OnParentAllocate(GtkWidget*, GdkRectangle* allocation, gpointer self_ptr) {
    auto* self = static_cast<GtkControl*>(self_ptr);
    Size now{allocation->width, allocation->height};
    if (self->placed_parent_.width <= 1 && self->placed_parent_.height <= 1) {
      self->placed_parent_ = now;  // first real size: the placement was made for it
      return;
    }
    Rect next = AnchoredBounds(self->placed_, self->placed_parent_, now, self->anchors_);
    if (self->placed_by_container_) {
      self->bounds_ = next;  // already allocated there
      return;
    }
    if (next == self->bounds_ || self->idle_) return;
    self->idle_ = g_idle_add(
        [](gpointer p) -> gboolean {
          auto* control = static_cast<GtkControl*>(p);
          control->idle_ = 0;
          control->bounds_ = AnchoredBounds(control->placed_, control->placed_parent_,
                                            control->ContainerSize(), control->anchors_);
          control->Apply();
          return G_SOURCE_REMOVE;
        },
        self);
  }

  GRef<GtkWidget> root_;
  mutable std::unique_ptr<GtkControlOverlay> overlay_;
  IWidget* parent_ = nullptr;
  GtkWidget* container_ = nullptr;
  gulong allocate_handler_ = 0;
  guint idle_ = 0;
  Rect bounds_;
  Rect placed_;
  Size placed_parent_;
  Anchors anchors_ = kDefaultAnchors;
  bool visible_ = true;
  bool enabled_ = true;
  bool managed_ = false;
  bool placed_by_container_ = false;
};

}  // namespace ambrelet::gtk
