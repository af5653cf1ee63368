#pragma once
// What a changed file below a project folder means to the live reload: a
// file the runtime reads (the project file, its pictures and sounds) needs
// the project read again; any other file is a page's (HTML, style sheets,
// scripts, page pictures) and needs only the views showing it reloaded;
// editors' temporary files, hidden folders and programs the packaging
// wrote are no change at all.

#include <string>
#include <string_view>

namespace ambrelet {

enum class ProjectChange { None, Page, Project };

// path is a file below project_folder (given with or without a final "/").
// Reads the first bytes of the file to tell a program from a page.
ProjectChange ClassifyProjectChange(const std::string& project_folder, const std::string& path);

// A folder whose files never matter (".git", ".cache", ...): not watched.
bool IsIgnoredFolderName(std::string_view name);

// Names editors save through or leave beside a file: "x.swp", "x~",
// ".#x", "#x#", vim's "4913" probe, GTK's ".goutputstream-…".
bool IsEditorTemporaryName(std::string_view name);

// A program file (ELF): what "ambrelet bundle" and "ambrelet setup" write.
bool IsProgramFile(const std::string& path);

}  // namespace ambrelet
