#pragma once
// The default wizard skin of "ambrelet setup": a window picture and three
// buttons with four pictures each, drawn here (no picture files ship), and
// the geometry the generated Setup.ini gives them.

#include <string>
#include <vector>

namespace ambrelet::cli {

struct SetupSkinLayout {
  int page_left = 132, page_top = 28, page_width = 440, page_height = 296;
  int button_top = 344;
  int back_left = 300, forward_left = 392, cancel_left = 484;
  unsigned key_colour = 0xFF00FF;   // magenta: transparent
  unsigned page_colour = 0xF7F2EC;  // project colour (red in the low byte)
  unsigned text_colour = 0x302820;
};

// The picture files of a wizard skin, by the names Setup.ini uses.
const std::vector<std::string>& SetupSkinFiles();

// Writes every file of SetupSkinFiles() into folder (ending with '/') as
// 24-bit BMP. Throws Error naming a file that cannot be written.
void WriteDefaultSetupSkin(const std::string& folder, const SetupSkinLayout& layout);

}  // namespace ambrelet::cli
