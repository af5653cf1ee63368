#pragma once
// Bundling a project folder into one self-contained runtime executable.

#include <functional>
#include <string>
#include <vector>

#include "packaging/TZLBArchive.h"

namespace ambrelet {

struct BundleOptions {
  std::string ProjectFolder;
  std::string Output;   // the executable to write
  std::string Runtime;  // the runtime program the payload is appended to
  TFileCompressionLevel Level = TFileCompressionLevel::fcDefault;
  // Told what is being done ("Packing Graphics", ...) and of warnings.
  std::function<void(const std::string&)> OnStep;
  std::function<void(const std::string&)> OnWarning;
  std::function<void(const std::string& msg, int percentage)> OnProgress;
};

// A private folder in the temporary folder for intermediate files,
// removed with everything in it when it goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix);
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Ends with '/'.
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// The payload of a project: the members of Data.Wex, and the project's
// files by the relative names they have once unpacked ("Config.WEX",
// "Graphics/skin.bmp", "pages/index.htm", ...).
struct ProjectPayload {
  std::vector<TZLBSource> Members;
  std::vector<std::string> Files;
};

// Checks the project folder and the runtime, and writes gfx.x, snd.x,
// Additional.x and the "<folder>.x" archives into scratch_folder (ending
// with '/'). Throws Error naming the file at fault.
ProjectPayload PackProject(const BundleOptions& options, const std::string& scratch_folder, TZLBArchive& writer);

// Builds gfx.x from Graphics/, snd.x from Sounds/, Additional.x from
// Additional/, "<name>.x" from every other folder, and Data.Wex holding
// Config.WEX, those archives and the project's other top-level files; then
// writes Output as a copy of Runtime with Data.Wex as its payload. Throws
// Error naming the file at fault; Output appears only when complete.
void BundleProject(const BundleOptions& options);

}  // namespace ambrelet
