#pragma once
// Picture files through gdk-pixbuf (no display needed): BMP, ICO, GIF,
// JPEG and PNG. Anything else, or any failure, answers false and the
// picture cache shows its placeholder instead.

#include "platform/ports/Services.h"

namespace ambrelet::gtk {

class GdkPixbufDecoder : public IPictureDecoder {
 public:
  // Pictures larger than this on either side are refused before decoding.
  static constexpr int kMaxSide = 16384;

  bool Decode(const std::string& path, Bitmap32& out) override;
};

}  // namespace ambrelet::gtk
