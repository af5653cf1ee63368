#pragma once
// Fonts and colours of the project reach GTK widgets as a style sheet of
// their own.

#include <gtk/gtk.h>

#include <string>

#include "platform/ports/Widgets.h"

namespace ambrelet::gtk {

// "#rrggbb" of a project colour (red in the low byte).
std::string CssColour(Colour colour);
// The declarations of a font: family, pixel size, colour, styles.
std::string CssFont(const FontSpec& font);
// Replaces the widget's own style sheet by "* { declarations }".
void SetWidgetCss(GtkWidget* widget, const std::string& declarations);
// Lets the widget, and the entry and button inside it, be as low as the
// project makes it: the theme's least height (34 px for entries and
// buttons) would draw a 22 px address bar over what lies below it.
void FitDesignedHeight(GtkWidget* widget);
// "&x" underlines x, "&&" is one "&"; GTK marks the mnemonic with "_".
std::string MnemonicText(const std::string& text);

}  // namespace ambrelet::gtk
