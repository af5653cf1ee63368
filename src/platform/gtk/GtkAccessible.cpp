/*
 * Gives GTK widgets their screen-reader role and name, defines a drawing-area widget whose
 * accessible object is a push button with one "click" action and a pressed state, and supplies a
 * Tab focus handler for containers. SetAccessibleButton stores the C++ button as object data on
 * the widget, and the accessible's state and action callbacks read it back through ButtonOf. Until
 * it is set, the widget never reports pressed and a click does nothing. A click is queued from
 * do_action and runs later from the main loop.
 */
#include "platform/gtk/GtkAccessible.h"

#include <gtk/gtk-a11y.h>

namespace {

// Holds a raw pointer with no destroy notify, so the widget neither owns nor frees the button.
constexpr const char* kButtonKey = "ambrelet-accessible-button";

// Null for a null widget, or for one whose button was never set.
ambrelet::gtk::IAccessibleButton* ButtonOf(GtkWidget* widget) {
  return widget ? static_cast<ambrelet::gtk::IAccessibleButton*>(g_object_get_data(G_OBJECT(widget), kButtonKey))
                : nullptr;
}

GtkWidget* WidgetOf(AtkObject* accessible) {
  return gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
}

}  // namespace

// The accessible object of the skinned button.
typedef struct {
  GtkWidgetAccessible parent;
} AmbreletSkinButtonAccessible;
typedef struct {
  GtkWidgetAccessibleClass parent_class;
} AmbreletSkinButtonAccessibleClass;

static void ambrelet_skin_button_accessible_action_init(AtkActionIface* iface);
G_DEFINE_TYPE_WITH_CODE(AmbreletSkinButtonAccessible, ambrelet_skin_button_accessible, GTK_TYPE_WIDGET_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, ambrelet_skin_button_accessible_action_init))

static void ambrelet_skin_button_accessible_initialize(AtkObject* accessible, gpointer data) {
  // The parent runs first, so its role is overwritten and the role starts as push button.
  ATK_OBJECT_CLASS(ambrelet_skin_button_accessible_parent_class)->initialize(accessible, data);
  accessible->role = ATK_ROLE_PUSH_BUTTON;
}

static AtkStateSet* ambrelet_skin_button_accessible_ref_state_set(AtkObject* accessible) {
  AtkStateSet* states = ATK_OBJECT_CLASS(ambrelet_skin_button_accessible_parent_class)->ref_state_set(accessible);
  // PRESSED is added only when a button is attached and reports pressed; otherwise the parent's
  // set is returned unchanged.
  if (auto* button = ButtonOf(WidgetOf(accessible)); button && button->AccessiblePressed())
    atk_state_set_add_state(states, ATK_STATE_PRESSED);
  return states;
}

static void ambrelet_skin_button_accessible_class_init(AmbreletSkinButtonAccessibleClass* klass) {
  AtkObjectClass* atk_class = ATK_OBJECT_CLASS(klass);
  atk_class->initialize = ambrelet_skin_button_accessible_initialize;
  atk_class->ref_state_set = ambrelet_skin_button_accessible_ref_state_set;
}

static void ambrelet_skin_button_accessible_init(AmbreletSkinButtonAccessible*) {}

static gint ambrelet_skin_button_n_actions(AtkAction* action) {
  // The action depends on the current role: if SetAccessibleOf later gives this object another
  // role, there are 0 actions.
  return atk_object_get_role(ATK_OBJECT(action)) == ATK_ROLE_PUSH_BUTTON ? 1 : 0;
}

static const gchar* ambrelet_skin_button_action_name(AtkAction* action, gint i) {
  // Only index 0, and only while the action exists; every other index gets null.
  return i == 0 && ambrelet_skin_button_n_actions(action) == 1 ? "click" : nullptr;
}

static gboolean ambrelet_skin_button_do_action(AtkAction* action, gint i) {
  GtkWidget* widget = WidgetOf(ATK_OBJECT(action));
  // TRUE means the click was queued, not that it has run.
  if (i != 0 || !widget || !gtk_widget_is_sensitive(widget) || !gtk_widget_get_visible(widget)) return FALSE;
  // The click may close the window or run a dialog: it runs from the main
  // loop, once the bus has its answer.
  g_idle_add(
      [](gpointer data) -> gboolean {
        auto* target = static_cast<GtkWidget*>(data);
        // Sensitivity is checked again because it can change between queuing and running.
        if (auto* button = ButtonOf(target); button && gtk_widget_is_sensitive(target)) button->AccessibleClick();
        // Drops the reference taken when the callback was queued, which kept the widget alive
        // until now.
        g_object_unref(target);
        return G_SOURCE_REMOVE;
      },
      g_object_ref(widget));
  return TRUE;
}

static void ambrelet_skin_button_accessible_action_init(AtkActionIface* iface) {
  iface->get_n_actions = ambrelet_skin_button_n_actions;
  iface->get_name = ambrelet_skin_button_action_name;
  iface->do_action = ambrelet_skin_button_do_action;
}

// The skinned button's widget: a drawing area with that accessible object.
typedef struct {
  GtkDrawingArea parent;
} AmbreletSkinButton;
typedef struct {
  GtkDrawingAreaClass parent_class;
} AmbreletSkinButtonClass;
G_DEFINE_TYPE(AmbreletSkinButton, ambrelet_skin_button, GTK_TYPE_DRAWING_AREA)

static void ambrelet_skin_button_class_init(AmbreletSkinButtonClass* klass) {
  // Every instance of this type gets the button accessible described above.
  gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(klass), ambrelet_skin_button_accessible_get_type());
}
static void ambrelet_skin_button_init(AmbreletSkinButton*) {}

namespace ambrelet::gtk {

void SetAccessibleOf(GtkWidget* widget, AccessibleRole role, const std::string& name) {
  AtkObject* accessible = gtk_widget_get_accessible(widget);
  // A widget without an accessible object gets no role and no name.
  if (!accessible) return;
  switch (role) {
    case AccessibleRole::Button:
      atk_object_set_role(accessible, ATK_ROLE_PUSH_BUTTON);
      break;
    case AccessibleRole::Panel:
      atk_object_set_role(accessible, ATK_ROLE_PANEL);
      break;
    case AccessibleRole::Label:
      // Read by its text; the object's name describes it.
      atk_object_set_role(accessible, ATK_ROLE_LABEL);
      atk_object_set_description(accessible, name.c_str());
      // Labels keep no name; the return skips the shared naming step below.
      return;
    case AccessibleRole::Window:
    case AccessibleRole::Text:
    case AccessibleRole::WebView:
      // These roles keep their role but still get the name.
      break;  // GTK's and WebKit's own roles
  }
  atk_object_set_name(accessible, name.c_str());
}

GtkWidget* NewSkinButtonArea() { return GTK_WIDGET(g_object_new(ambrelet_skin_button_get_type(), nullptr)); }

void SetAccessibleButton(GtkWidget* area, IAccessibleButton* button) {
  g_object_set_data(G_OBJECT(area), kButtonKey, button);
}

gboolean FocusInStackingOrder(GtkWidget* container, GtkDirectionType direction) {
  // Arrow and other directions return FALSE and leave focus untouched.
  if (direction != GTK_DIR_TAB_FORWARD && direction != GTK_DIR_TAB_BACKWARD) return FALSE;
  // GtkFixed keeps its children in painting order: the last one is in front.
  GList* children = gtk_container_get_children(GTK_CONTAINER(container));
  // Reversed, a Shift+Tab walk runs from the front child to the back.
  if (direction == GTK_DIR_TAB_BACKWARD) children = g_list_reverse(children);
  GtkWidget* current = gtk_container_get_focus_child(GTK_CONTAINER(container));
  // With no focused child, the walk starts at the first child in the list.
  bool passed = current == nullptr;
  gboolean moved = FALSE;
  for (GList* item = children; item && !moved; item = item->next) {
    auto* child = GTK_WIDGET(item->data);
    if (!passed) {
      if (child != current) continue;
      passed = true;
      // Further inside the child that has it (a page's next link, say).
      moved = gtk_widget_child_focus(child, direction);
      continue;
    }
    // Hidden or insensitive children are skipped, and the loop stops at the first child that takes
    // focus.
    if (gtk_widget_is_drawable(child) && gtk_widget_is_sensitive(child)) moved = gtk_widget_child_focus(child, direction);
  }
  g_list_free(children);
  // FALSE once focus runs past the last child, so focus leaves the container.
  return moved;
}

}  // namespace ambrelet::gtk
