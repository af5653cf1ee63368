#pragma once
// Starting the desktop's default client of a kind ("Show Mail Client" and
// its siblings) from the command line the desktop names for it.

#include <string>

namespace ambrelet {

class IShell;

// Splits a client command at the character in front of its first switch
// (a "/" that follows a blank): program before it, parameters from it on.
// Without such a "/" the whole command is the program.
void SplitClientCommand(const std::string& command, std::string& program, std::string& params);

// Starts the default client of a kind ("Mail", "News", "Calendar",
// "Contacts", "Internet Call"); does nothing when the desktop names none.
// With program_files_substitution the first "%ProgramFiles%" of the
// program part becomes the shell's ProgramFilesFolder.
void OpenClient(IShell& shell, const std::string& kind, bool program_files_substitution);
void OpenClient(IShell& shell, const std::string& kind, bool program_files_substitution,
                const std::string& search_path);

}  // namespace ambrelet
