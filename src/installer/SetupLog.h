#pragma once
// The install log (setup.log): everything the installer created, newest
// first, so that deleting in file order removes every file before the
// folder that holds it. Windows-1252 text with CR LF line ends.

#include <string>
#include <vector>

namespace ambrelet {

// The log's name and the uninstall program's name in the installed folder.
inline constexpr const char* kSetupLogName = "setup.log";
inline constexpr const char* kUninstallProgram = "Uninstall";

class TSetupLogBook {
 public:
  // Each inserts "DIRECTORY=", "COPYFILE=" or "LINK=" + path at the top.
  void LogDirectory(const std::string& path) { Insert("DIRECTORY=" + path); }
  void LogCopiedFile(const std::string& path) { Insert("COPYFILE=" + path); }
  void LogLink(const std::string& path) { Insert("LINK=" + path); }

  // The entry lines, newest first (without the header).
  const std::vector<std::string>& Entries() const { return entries_; }

  std::string LogFile;
  std::string KeyName;
  std::string AppName;

  // The bytes SaveLog writes: "SetupLOG", "NAME=" + AppName, "KEY=" +
  // KeyName, then the entries, each line ended by CR LF, in Windows-1252.
  // Throws Error naming LogFile when a text has no Windows-1252 form.
  std::string Bytes() const;
  // Writes Bytes to LogFile atomically, replacing any existing file;
  // throws Error naming LogFile on failure.
  void SaveLog() const;

 private:
  void Insert(std::string line) { entries_.insert(entries_.begin(), std::move(line)); }
  std::vector<std::string> entries_;
};

}  // namespace ambrelet
