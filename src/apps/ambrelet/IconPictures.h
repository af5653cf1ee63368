#pragma once
// The application icon of a package: the project's icon picture (BMP or
// PNG) read into a square ARGB picture and written as PNG files at the
// hicolor theme's sizes.

#include <string>
#include <vector>

#include "base/Bitmap32.h"

namespace ambrelet::cli {

// The sizes a desktop looks for in the hicolor theme.
const std::vector<int>& IconSizes();

// Reads a BMP (magenta, the projects' key colour, becomes transparent) or
// a PNG (8 bits a channel, any colour type, not interlaced). Throws Error
// naming the file when it is neither or is broken.
Bitmap32 ReadIconPicture(const std::string& path);

// The picture scaled to side x side: a wider or higher one is centred on a
// transparent square first. Shrinking averages the pixels each target
// pixel covers (alpha-weighted); growing interpolates.
Bitmap32 ScaleIcon(const Bitmap32& picture, int side);

// A PNG file (RGBA, 8 bits a channel) of the picture.
std::string PngBytes(const Bitmap32& picture);

}  // namespace ambrelet::cli
