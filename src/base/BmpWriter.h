#pragma once
// Pictures made by our own code (project templates, test fixtures) are
// saved as uncompressed 24-bit BMP: the format every skin reader takes.

#include <string>

#include "base/Bitmap32.h"

namespace ambrelet {

// The file bytes: bottom-up rows padded to 4 bytes, alpha dropped.
std::string EncodeBmp24(const Bitmap32& picture);

}  // namespace ambrelet
