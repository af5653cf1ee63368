/*
 * Builds desktop entries, XDG menu merge files and .directory entries as strings, escaping each
 * value for its format, and writes a shortcut atomically. Exec arguments are quoted first, and the
 * joined Exec line is then escaped as an entry value, so a backslash added by quoting is doubled
 * again. The owner lines carry the installed folder so those files can be recognised later.
 */
#include "installer/DesktopEntry.h"

#include "base/Errors.h"
#include "base/AtomicFile.h"

namespace ambrelet {

std::string QuoteExecArgument(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    // Example: the argument a$b becomes "a\$b" here, and EscapeEntryValue in DesktopEntryText then
    // writes it as "a\\$b".
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    // A lone '%' would start a field code such as %f, so "%%" keeps it literal.
    if (c == '%') out += '%';
    out += c;
  }
  return out + "\"";
}

std::string EscapeEntryValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else if (c == '\t') out += "\\t";
    else out += c;
  }
  return out;
}

std::string DesktopEntryText(const Shortcut& s) {
  std::string exec = QuoteExecArgument(s.Target);
  for (const auto& a : s.Arguments) exec += " " + QuoteExecArgument(a);
  std::string t = "[Desktop Entry]\n";
  t += "Type=Application\n";
  t += "Version=1.0\n";
  t += "Name=" + EscapeEntryValue(s.Name) + "\n";
  // A comment that repeats the name says nothing (and validators warn).
  if (!s.Description.empty() && s.Description != s.Name) t += "Comment=" + EscapeEntryValue(s.Description) + "\n";
  t += "Exec=" + EscapeEntryValue(exec) + "\n";
  if (!s.WorkingFolder.empty()) t += "Path=" + EscapeEntryValue(s.WorkingFolder) + "\n";
  if (!s.Icon.empty()) t += "Icon=" + EscapeEntryValue(s.Icon) + "\n";
  if (!s.Categories.empty()) {
    std::string categories = s.Categories;
    // The list must end with ';': "Game" becomes "Game;", while "Game;Utility;" stays as it is.
    if (categories.back() != ';') categories += ';';
    t += "Categories=" + EscapeEntryValue(categories) + "\n";
  }
  t += "Terminal=false\n";
  return t;
}

namespace {

std::string Xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

}  // namespace

std::string MenuOwnerLine(const std::string& installed_folder) {
  // A comment may not hold "--": '%' and '-' are written %25 and %2D.
  std::string folder;
  // Example: "/opt/a-b%c" becomes "/opt/a%2Db%25c"; encoding '%' as well keeps the text
  // reversible, since a literal "%2D" cannot be mistaken for an encoded '-'.
  for (char c : installed_folder) {
    if (c == '%') folder += "%25";
    else if (c == '-') folder += "%2D";
    else folder += c;
  }
  return "<!-- Made by Setup for the Ambrelet in " + Xml(folder) + " -->";
}

std::string DirectoryOwnerLine(const std::string& installed_folder) {
  return "X-Ambrelet-Installed=" + EscapeEntryValue(installed_folder);
}

std::string MenuMergeText(const SubMenu& m) {
  std::string t =
      "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
      " \"http://www.freedesktop.org/standards/menu-spec/1.0/menu.dtd\">\n";
  t += MenuOwnerLine(m.InstalledFolder) + "\n";
  t += "<Menu>\n  <Name>Applications</Name>\n  <Menu>\n";
  t += "    <Name>" + Xml(m.Group) + "</Name>\n";
  t += "    <Directory>" + Xml(m.Id) + ".directory</Directory>\n";
  t += "    <Include>\n";
  // Only the listed desktop file ids are included, so the submenu shows just this installation's
  // entries.
  for (const auto& id : m.Entries) t += "      <Filename>" + Xml(id) + "</Filename>\n";
  t += "    </Include>\n  </Menu>\n</Menu>\n";
  return t;
}

std::string DirectoryEntryText(const SubMenu& m) {
  return "[Desktop Entry]\nType=Directory\nVersion=1.0\nName=" + EscapeEntryValue(m.Group) + "\n" +
         DirectoryOwnerLine(m.InstalledFolder) + "\n";
}

void CreateShortcut(const Shortcut& s, bool executable) {
  // The mode is the only difference between an executable entry and a plain one.
  WriteFileAtomically(s.LinkFile, DesktopEntryText(s), executable ? 0755 : 0644);
}

}  // namespace ambrelet
