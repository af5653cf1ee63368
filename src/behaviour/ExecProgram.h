#pragma once
// Starting a program, a document or an address from one command-line text
// ("Exec Program"). Nothing here ever runs a shell: the text only chooses a
// file and the texts of its arguments.

#include <optional>
#include <string>
#include <vector>

#include "base/FileLookup.h"
#include "base/ProgramText.h"

namespace ambrelet {

class IShell;

// What ExecProgram decided, for the shell port: either start a program
// (executable file) or hand a target to the desktop's default application.
struct ProgramStart {
  enum class Kind { None, Launch, OpenDefault } kind = Kind::None;
  std::string program;            // Launch: the executable; OpenDefault: the target
  std::vector<std::string> args;  // Launch only
  std::string working_dir;        // Launch only; empty keeps the current one
};

// Decides what a command-line text starts (see docs/behaviour.md):
// the trimmed text naming an existing file; else cut at its last blank
// until the front names an existing file (the rest, after one separating
// character and at most 1000 characters, are its parameters); else the
// untrimmed text as one address or program name, or its part before the
// first blank with the rest as parameters. Executable files start in their
// own folder; everything else opens in the desktop's default application.
// A bare program name is looked up on search_path only.
ProgramStart PlanProgram(const std::string& text, const std::string& search_path);

// PlanProgram, then hands the result to the shell. The process's current
// directory is never changed: the program's folder is handed to the
// starter. Failures are ignored.
void ExecProgram(IShell& shell, const std::string& text);
void ExecProgram(IShell& shell, const std::string& text, const std::string& search_path);

}  // namespace ambrelet
