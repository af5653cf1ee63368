#pragma once
// Reads the install log `setup.log` that Setup leaves in the installed
// folder: Windows-1252 text with CR LF line ends, "SetupLOG" first, then
// NAME= and KEY=, then one line for each thing created, newest first.

#include <string>
#include <string_view>
#include <vector>

namespace ambrelet {

struct SetupLogEntry {
  enum class Kind { Link, CopyFile, Directory };
  Kind kind;
  std::string path;  // as the log names it, in UTF-8
  int line;          // 1-based line in the log
};

struct SetupLog {
  std::string name;  // NAME=: the title shown to the user
  std::string key;   // KEY=: the section of the uninstall entry
  std::vector<SetupLogEntry> entries;  // in file order, newest first
};

// Parses the bytes of a log; file names it in messages. A log that is not
// a "SetupLOG" file, has no KEY= line or holds a line it does not know is
// refused with a ProjectError naming the file and the line.
SetupLog ParseSetupLog(std::string_view bytes, const std::string& file);

// Reads and parses the log file; an unreadable file is an Error naming it.
SetupLog ReadSetupLog(const std::string& path);

}  // namespace ambrelet
