#pragma once
// Shortcuts as desktop entries (.desktop files).

#include <string>
#include <vector>

namespace ambrelet {

struct Shortcut {
  std::string LinkFile;       // the .desktop file to write
  std::string Name;           // what menus and the desktop show
  std::string Target;         // the program started
  std::vector<std::string> Arguments;
  std::string Description;    // Comment
  std::string WorkingFolder;  // Path; empty leaves it out
  std::string Icon;           // empty leaves it out
  std::string Categories;     // ";"-separated; empty leaves it out
};

// One argument of an Exec line, quoted as the Desktop Entry Specification
// requires: inside double quotes with '"', '`', '$' and '\' escaped, and
// '%' doubled.
std::string QuoteExecArgument(const std::string& arg);
// A string value of a desktop entry: '\' doubled, line breaks as \n.
std::string EscapeEntryValue(const std::string& value);

// The text of the entry.
std::string DesktopEntryText(const Shortcut& s);
// The program group as a submenu (XDG menu merging): the menu file for
// menus/applications-merged and the .directory entry naming the submenu.
// Both carry the installed folder, so Uninstall can tell they are ours.
struct SubMenu {
  std::string Group;                 // the submenu's name (the group folder)
  std::string Id;                    // "ambrelet-<title>": the files' base name
  std::string InstalledFolder;
  std::vector<std::string> Entries;  // the desktop file ids it includes
};
std::string MenuMergeText(const SubMenu& m);
std::string DirectoryEntryText(const SubMenu& m);
// The lines of those files that name the installed folder.
std::string MenuOwnerLine(const std::string& installed_folder);
std::string DirectoryOwnerLine(const std::string& installed_folder);

// Writes the entry atomically; with executable its mode is 0755 (the
// desktop shows such entries as trusted launchers), else 0644. Throws
// Error naming LinkFile.
void CreateShortcut(const Shortcut& s, bool executable);

}  // namespace ambrelet
