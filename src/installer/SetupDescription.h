#pragma once
// The setup description (Setup.ini) of an installer: which files it
// installs, the wizard's texts and font, and the wizard window's skin.
// Read as project files are (Windows-1252, CR LF, KeyOf/ValueOf, keys
// compared exactly); the header line is passed over.

#include <string>
#include <string_view>
#include <vector>

#include "platform/ports/Geometry.h"
#include "platform/ports/Widgets.h"
#include "project/Lines.h"

namespace ambrelet {

// One of the three navigation buttons of the wizard.
struct SetupButtonSkin {
  Point position;
  // Picture files, each the working folder followed by the value.
  std::string ImageNormal, ImageOver, ImagePressed, ImageDisabled;
  Colour KeyColor = 0;
};

enum SetupButton : int { kBackButton = 0, kForwardButton = 1, kCancelButton = 2 };

struct SetupDescription {
  // Keys of the "Setup" block.
  std::string TargetFile;
  std::string Method;
  std::string Description;
  std::string Icon;
  std::vector<std::string> Addfile;
  bool Encrypted = false;
  std::int32_t AlphaColor = 0;
  std::string SetupName;
  std::string ControlPanel;
  Colour TextBoxColor = 0;
  // Starts as the platform's default font: no face, no height, no style.
  FontSpec Font;
  std::string AmbreletTitle;
  std::string Language;
  std::string Licence;
  std::string Destination;
  std::string Folder;
  std::string ReadMe;
  bool LaunchProg = false;
  bool DesktopIcon = false;
  // The menu entries' Categories (";"-separated, as in a desktop entry).
  std::string Categories = "Utility;";

  // "Panel": the wizard window's skin picture and key colour.
  std::string PanelBitmap;
  Colour PanelKeyColor = 0;
  // "Toolweb": the page area inside the wizard window.
  Rect PageArea{104, 16, 104 + 393, 16 + 305};
  // "Button" blocks, indexed by SetupButton.
  SetupButtonSkin Buttons[3] = {
      {{192, 368}, {}, {}, {}, {}, 0},
      {{280, 368}, {}, {}, {}, {}, 0},
      {{360, 368}, {}, {}, {}, {}, 0},
  };

  bool HasLicence() const;
  bool HasReadMe() const;
};

// Reads the lines of a setup description. Picture names become
// work_folder followed by the value. file names the description in
// errors: a bad integer raises ProjectError with its 1-based line, a
// block without "end" one naming the block's "Object" line, and so do the
// refused values (a title that would leave its folder, an "Addfile" entry
// that is absolute or climbs out of the working folder).
SetupDescription ReadSetupDescription(const Lines& lines, const std::string& work_folder,
                                      const std::string& file);

// The lines of a description's bytes: Windows-1252, or UTF-8 when they
// start with a byte order mark (a title Windows-1252 cannot hold).
Lines DecodeSetupDescription(std::string_view bytes);
// The bytes of a description with CR LF line ends: Windows-1252 when it
// holds every line, else UTF-8 after a byte order mark. Throws Error for a
// line holding a line break, a NUL or a byte that is not UTF-8.
std::string EncodeSetupDescription(const Lines& lines);

// Reads file from disk (see DecodeSetupDescription; never descrambled).
SetupDescription LoadSetupDescription(const std::string& file, const std::string& work_folder);

// A title or program-group name that can name a file or folder of its own:
// no '/' or '\', not "." or ".." (an empty name is allowed).
bool IsPlainName(const std::string& name);
// A relative path that stays below its folder: not absolute, no ".."
// component, not empty.
bool IsContainedPath(const std::string& path);

}  // namespace ambrelet
