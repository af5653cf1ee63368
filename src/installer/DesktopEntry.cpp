#include "installer/DesktopEntry.h"

#include "base/Errors.h"
#include "base/AtomicFile.h"

namespace ambrelet {

std::string QuoteExecArgument(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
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
  t += "Terminal=false\n";
  return t;
}

void CreateShortcut(const Shortcut& s, bool executable) {
  WriteFileAtomically(s.LinkFile, DesktopEntryText(s), executable ? 0755 : 0644);
}

}  // namespace ambrelet
