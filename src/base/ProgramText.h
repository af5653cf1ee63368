#pragma once
// Reading a command-line text the way the program starter does: arguments,
// addresses, and programs on the search path. Nothing here runs a shell.

#include <optional>
#include <string>
#include <vector>

namespace ambrelet {

// Splits a parameter text into arguments at blanks; double quotes group
// blanks into one argument and are removed. Nothing else is special: ";",
// "$", backquotes, "\" and single quotes are ordinary characters.
std::vector<std::string> SplitArguments(const std::string& text);

// A text that starts with a scheme of two or more characters before ":"
// ("C:" is a drive, not a scheme).
bool HasScheme(const std::string& text);
// An address or a mail link rather than a file name: a scheme, or "www.".
bool IsAddress(const std::string& text);

// The executable named program on the search path (a ":"-separated list;
// empty and relative entries, which would mean the current folder, are
// skipped). nullopt when none is found or program contains a "/".
std::optional<std::string> FindOnSearchPath(const std::string& program,
                                            const std::string& search_path);

// The process's PATH, or a fixed list of system folders when unset.
std::string DefaultSearchPath();

}  // namespace ambrelet
