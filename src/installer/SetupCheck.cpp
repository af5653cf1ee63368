/*
 * Checks a setup description beyond loading it. The file is first loaded through
 * LoadSetupDescription, whose ProjectError propagates, and then its bytes are decoded again into
 * lines so that each finding can carry the line it came from. Addfile, Licence and picture names
 * are looked up beside the description as the block loop meets them. The target file and the panel
 * picture are judged last, against the loaded result.
 */
#include "installer/SetupCheck.h"

#include <fstream>
#include <sstream>

#include "base/FileUtil.h"
#include "base/FileLookup.h"
#include "project/ProjectFile.h"
#include "base/Text.h"
#include "base/Windows1252.h"

namespace ambrelet {

std::vector<SetupWarning> CheckSetupDescription(const std::string& file, SetupDescription& out) {
  const std::string folder = FolderOf(file);
  // Loading first means a malformed file throws before any warning is gathered. The lines below
  // come from the same bytes, so their line numbers agree with ProjectError's.
  out = LoadSetupDescription(file, folder);
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  const Lines lines = DecodeSetupDescription(bytes.str());

  std::vector<SetupWarning> warnings;
  auto missing = [&](int line, const std::string& what, const std::string& name) {
    if (!FindFile(folder + ToSlashes(name))) {
      warnings.push_back({line, what + " \"" + name + "\" is not found beside the setup description"});
    }
  };
  bool target_listed = false;
  std::string block;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string key = KeyOf(lines[i]);
    const std::string value = ValueOf(lines[i]);
    const int line = static_cast<int>(i) + 1;
    // block holds the current Object value and an exact "end" line clears it, so keys outside any
    // block match none of the tests below.
    if (key == "Object") block = value;
    if (lines[i] == "end") block.clear();
    if (block == "Setup") {
      if (key == "Addfile") {
        missing(line, "Addfile", value);
        // Both sides go through ToSlashes, so "bin\prog" listed matches a TargetFile of
        // "bin/prog".
        if (SameText(ToSlashes(value), ToSlashes(out.TargetFile))) target_listed = true;
      }
      if (key == "Language" && value != "English" && value != "German" && value != "French" && value != "Spanish") {
        warnings.push_back({line, "Language \"" + value + "\" is none of English, German, French and Spanish: the "
                                  "wizard shows no texts"});
      }
      if (key == "Licence" && !Trim(value).empty()) missing(line, "Licence", value);
    }
    // Button blocks are checked whatever button they name, including those the reader passes over.
    const bool picture = (block == "Panel" && key == "Bitmap") ||
                         (block == "Button" && (key == "Mask" || key == "Touched" || key == "Pressed" || key == "Disabled"));
    if (picture) missing(line, "Picture", value);
  }
  if (Trim(out.TargetFile).empty()) {
    warnings.push_back({0, "no TargetFile: the shortcuts and the launch at the end have no program"});
  } else if (!target_listed) {
    warnings.push_back({0, "TargetFile \"" + out.TargetFile + "\" is not among the Addfile entries, so it is not installed"});
  }
  if (out.PanelBitmap.empty()) warnings.push_back({0, "no Panel block with a Bitmap: the wizard window has no picture"});
  return warnings;
}

}  // namespace ambrelet
