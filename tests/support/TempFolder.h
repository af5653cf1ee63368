#pragma once
// A private folder for one test, removed again when the test ends.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace ambrelet::testsupport {

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ambrelet-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  // The folder, ending with "/".
  std::string Path() const { return path_ + "/"; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

  // Writes bytes to name below the folder (creating its folders) and
  // returns the full path; an executable file gets the owner's run bit.
  std::string Write(const std::string& name, const std::string& bytes, bool executable = false) const {
    const std::string path = File(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    if (executable) {
      std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
    }
    return path;
  }

 private:
  std::string path_;
};

}  // namespace ambrelet::testsupport
