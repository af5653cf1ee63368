#include "platform/gtk/GdkPixbufDecoder.h"

#include <fcntl.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/Bitmap32.h"
#include "base/BmpReader.h"
#include "base/FileUtil.h"
#include "base/LargePages.h"
#include "platform/gtk/GRef.h"

namespace ambrelet::gtk {

namespace {
bool Allowed(const char* format) {
  for (const char* name : {"bmp", "ico", "gif", "jpeg", "png"})
    if (std::strcmp(format, name) == 0) return true;
  return false;
}

// The plain bitmaps skins are made of, read without gdk-pixbuf. Read, not
// mapped: a picture cut short while it is read (an author saving it while
// the project reloads) would end a mapped read with SIGBUS.
bool DecodePlainBmp(const std::string& path, int max_side, Bitmap32& out) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 2) return false;
  // Larger than the largest picture allowed (4 bytes a pixel, palette and
  // headers aside): not one this reader would take.
  const auto most = static_cast<std::uint64_t>(max_side) * static_cast<std::uint64_t>(max_side) * 4 + 2048;
  if (static_cast<std::uint64_t>(info.st_size) > most) return false;
  char magic[2];
  if (PreadFull(fd.get(), magic, 2, 0) != 2 || magic[0] != 'B' || magic[1] != 'M') return false;
  std::vector<std::uint8_t, LargePageAllocator<std::uint8_t, true>> bytes(static_cast<std::size_t>(info.st_size));
  const ssize_t got = ReadFull(fd.get(), bytes.data(), bytes.size());
  if (got < 2) return false;
  return ReadPlainBmp(bytes.data(), static_cast<std::size_t>(got), max_side, out);
}
}  // namespace

bool GdkPixbufDecoder::Decode(const std::string& path, Bitmap32& out) {
  if (DecodePlainBmp(path, kMaxSide, out)) return true;
  // The format is told by the contents; only the kinds skins use pass,
  // and only at sizes that fit in memory.
  int width = 0, height = 0;
  GdkPixbufFormat* format = gdk_pixbuf_get_file_info(path.c_str(), &width, &height);
  if (!format) return false;
  GChars name(gdk_pixbuf_format_get_name(format));
  if (!name.get() || !Allowed(name.get())) return false;
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;

  GErrorHolder error;
  GRef<GdkPixbuf> pixbuf = GRef<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_file(path.c_str(), error.out()));
  if (!pixbuf || error) return false;
  const int w = gdk_pixbuf_get_width(pixbuf.get()), h = gdk_pixbuf_get_height(pixbuf.get());
  const int channels = gdk_pixbuf_get_n_channels(pixbuf.get());
  if (gdk_pixbuf_get_colorspace(pixbuf.get()) != GDK_COLORSPACE_RGB ||
      gdk_pixbuf_get_bits_per_sample(pixbuf.get()) != 8 || (channels != 3 && channels != 4) || w <= 0 || h <= 0)
    return false;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf.get());
  const guchar* pixels = gdk_pixbuf_read_pixels(pixbuf.get());

  Bitmap32 picture(w, h);
  for (int y = 0; y < h; ++y) {
    const guchar* in = pixels + static_cast<std::size_t>(y) * stride;
    std::uint32_t* row = picture.Row(y);
    for (int x = 0; x < w; ++x, in += channels)
      row[x] = 0xFF000000u | (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
  }
  out = picture;
  return true;
}

}  // namespace ambrelet::gtk
