/*
 * Turns project fonts and colours into CSS declarations, installs them on widgets and converts
 * ampersand mnemonics to GTK's underscore form. CssFont builds on CssColour, and SetWidgetCss
 * wraps its text in a "* { }" rule. FitDesignedHeight's screen-wide sheet sits one priority below
 * those per-widget sheets, so a min-height set through SetWidgetCss still wins.
 */
#include "platform/gtk/GtkCss.h"

#include <cstdio>

namespace ambrelet::gtk {

std::string CssColour(Colour colour) {
  // Seven characters plus the terminating NUL; for example 0x0000ff gives "#ff0000".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff);
  return text;
}

std::string CssFont(const FontSpec& font) {
  std::string css;
  if (!font.name.empty()) {
    std::string family;
    // Dropping quotes, backslashes, semicolons and braces keeps the name from closing the quoted
    // family or the rule.
    for (char c : font.name)
      if (c != '"' && c != '\\' && c != ';' && c != '}') family += c;
    css += "font-family: \"" + family + "\"; ";
  }
  // A negative height is the character height in pixels; a positive one
  // the cell height, of which the characters take about four fifths.
  if (font.height < 0) css += "font-size: " + std::to_string(-font.height) + "px; ";
  // Integer division: a cell height of 20 gives 16px, and a height of 0 sets no size at all.
  if (font.height > 0) css += "font-size: " + std::to_string(font.height * 4 / 5) + "px; ";
  css += "color: " + CssColour(font.colour) + "; ";
  css += (font.styles & kFontBold) ? "font-weight: bold; " : "font-weight: normal; ";
  css += (font.styles & kFontItalic) ? "font-style: italic; " : "font-style: normal; ";
  std::string lines;
  if (font.styles & kFontUnderline) lines += " underline";
  if (font.styles & kFontStrikeOut) lines += " line-through";
  css += "text-decoration-line:" + (lines.empty() ? std::string(" none") : lines) + "; ";
  return css;
}

void SetWidgetCss(GtkWidget* widget, const std::string& declarations) {
  GtkStyleContext* context = gtk_widget_get_style_context(widget);
  // Only the sheet stored under this key is removed, so repeated calls do not pile up providers;
  // setting the key again unrefs the previous one.
  auto* old = static_cast<GtkCssProvider*>(g_object_get_data(G_OBJECT(widget), "ambrelet-css"));
  if (old) gtk_style_context_remove_provider(context, GTK_STYLE_PROVIDER(old));
  GtkCssProvider* provider = gtk_css_provider_new();
  std::string sheet = "* { " + declarations + "}";
  gtk_css_provider_load_from_data(provider, sheet.c_str(), -1, nullptr);
  gtk_style_context_add_provider(context, GTK_STYLE_PROVIDER(provider), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_set_data_full(G_OBJECT(widget), "ambrelet-css", provider, g_object_unref);
}

void FitDesignedHeight(GtkWidget* widget) {
  // Created and added to the default screen once, on the first call; later calls only add the
  // class.
  static GtkCssProvider* provider = [] {
    GtkCssProvider* sheet = gtk_css_provider_new();
    gtk_css_provider_load_from_data(
        sheet,
        ".ambrelet-fit, .ambrelet-fit entry, .ambrelet-fit button "
        "{ min-height: 0; padding-top: 0; padding-bottom: 0; }",
        -1, nullptr);
    // Below the widgets' own sheets, which may set a least height of their own.
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(sheet),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION - 1);
    return sheet;
  }();
  (void)provider;
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), "ambrelet-fit");
}

std::string MnemonicText(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '_') {
      // Doubled so GTK shows a literal underscore instead of taking it as a mnemonic.
      out += "__";
    } else if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      } else if (i + 1 < text.size()) {
        out += '_';
      }
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace ambrelet::gtk
