/*
 * Reads an icon picture from PNG or uncompressed BMP into a Bitmap32 of 0xAARRGGBB pixels, scales
 * it to a square of a given side, and encodes the result as an RGBA PNG. ReadIconPicture picks the
 * decoder by the PNG signature. The PNG path gathers chunks, inflates the IDAT data with zlib,
 * undoes each row's filter and expands palette, grey or colour channels to ARGB. The BMP path
 * turns exact magenta pixels fully transparent. ScaleIcon centres the picture on a transparent
 * square and then box-averages or interpolates premultiplied channels, and PngBytes writes
 * unfiltered rows in IHDR, IDAT and IEND chunks, each with its CRC.
 */
#include "apps/ambrelet/IconPictures.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/BmpReader.h"
#include "base/Errors.h"

namespace ambrelet::cli {

namespace {

// Upper bound on either side of an icon picture, used by the PNG size check and passed to
// ReadPlainBmp as its limit too.
constexpr int kMaxSide = 4096;
// Opaque magenta in ARGB order; only BMP pixels exactly equal to it become 0, fully transparent,
// and near-magenta pixels stay as they are.
constexpr std::uint32_t kMagenta = 0xFFFF00FFu;
// The eight bytes every PNG file begins with; ReadIconPicture matches them to choose the decoder
// and PngBytes writes them first.
const unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// PNG stores chunk lengths and header fields most significant byte first, so bytes 00 00 01 00
// read as 256.
std::uint32_t Big32(const unsigned char* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// The mirror of Big32: appends v as four bytes, most significant first.
void PutBig32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((v >> shift) & 0xFF));
}

// Returns whichever of left a, above b or upper-left c lies nearest to a + b - c, preferring a and
// then b on ties; a=10, b=20, c=15 gives p=15 and distances 5, 5, 0, so c is chosen.
int Paeth(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Each chunk is a 4-byte length, a 4-byte type, the body and a 4-byte CRC that is not checked; the
// last IHDR, PLTE and tRNS seen win, IDAT bodies are joined in file order, other types are
// skipped, and reading stops at IEND.
Bitmap32 ReadPng(const std::string& path, const std::string& bytes) {
  auto bad = [&](const std::string& why) { return Error(path + ": " + why); };
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  // Starts past the signature, which the caller has already matched.
  std::size_t pos = 8;
  std::uint32_t width = 0, height = 0;
  int depth = 0, type = -1, interlace = 0;
  std::string idat, palette, trns;
  bool ended = false;
  while (!ended) {
    // Twelve bytes are the length, type and CRC around a body; a file with no IEND runs out here
    // and is refused.
    if (pos + 12 > bytes.size()) throw bad("the PNG file ends early");
    const std::uint32_t length = Big32(data + pos);
    const std::string chunk = bytes.substr(pos + 4, 4);
    // The length is compared with what remains after the twelve framing bytes, so a huge length is
    // caught before pos + 12 + length could wrap.
    if (length > bytes.size() - pos - 12) throw bad("the PNG file ends inside its " + chunk + " chunk");
    const unsigned char* body = data + pos + 8;
    if (chunk == "IHDR") {
      // The body holds width, height, bit depth at byte 8, colour type at 9 and interlace at 12;
      // the compression and filter method bytes 10 and 11 are not looked at.
      if (length < 13) throw bad("the PNG header is too short");
      width = Big32(body);
      height = Big32(body + 4);
      depth = body[8];
      type = body[9];
      interlace = body[12];
    } else if (chunk == "PLTE") {
      palette.assign(reinterpret_cast<const char*>(body), length);
    } else if (chunk == "tRNS") {
      trns.assign(reinterpret_cast<const char*>(body), length);
    } else if (chunk == "IDAT") {
      idat.append(reinterpret_cast<const char*>(body), length);
    } else if (chunk == "IEND") {
      ended = true;
    }
    pos += 12 + length;
  }
  // Also refuses a file whose IHDR never appeared, since width and height then stay 0.
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide)
    throw bad("the picture is " + std::to_string(width) + " x " + std::to_string(height) +
              " pixels; an icon needs 1 to " + std::to_string(kMaxSide) + " a side");
  // Bytes per pixel by colour type: grey 1, RGB 3, palette index 1, grey with alpha 2, RGBA 4; any
  // other type gives 0 and is refused next.
  const int channels = type == 0 ? 1 : type == 2 ? 3 : type == 3 ? 1 : type == 4 ? 2 : type == 6 ? 4 : 0;
  if (channels == 0 || depth != 8 || interlace != 0)
    throw bad("only PNG pictures of 8 bits a channel, not interlaced, are read (save it again so, or as BMP)");
  // A palette needs at least one three-byte entry.
  if (type == 3 && palette.size() < 3) throw bad("the PNG picture has no palette");

  // Bytes per row without the leading filter byte; a 32-pixel RGBA row takes 128, so the inflated
  // data must be exactly 129 bytes per row.
  const std::size_t stride = static_cast<std::size_t>(width) * channels;
  std::vector<unsigned char> raw((stride + 1) * height);
  uLongf raw_size = static_cast<uLongf>(raw.size());
  // The inflated data must fill raw exactly: too little data leaves raw_size short, and too much
  // makes uncompress fail for lack of room.
  if (uncompress(raw.data(), &raw_size, reinterpret_cast<const Bytef*>(idat.data()), static_cast<uLong>(idat.size())) != Z_OK ||
      raw_size != raw.size())
    throw bad("the PNG picture's data is broken");

  // prev starts as zeros, the row above the first row; row receives each decoded line.
  std::vector<unsigned char> prev(stride, 0), row(stride);
  Bitmap32 out(static_cast<int>(width), static_cast<int>(height));
  for (std::uint32_t y = 0; y < height; ++y) {
    const unsigned char* line = raw.data() + y * (stride + 1);
    const int filter = line[0];
    for (std::size_t i = 0; i < stride; ++i) {
      // a and c come from the same channel one pixel to the left, and count as 0 for the first
      // pixel of a row.
      const int a = i >= static_cast<std::size_t>(channels) ? row[i - channels] : 0;
      const int b = prev[i];
      const int c = i >= static_cast<std::size_t>(channels) ? prev[i - channels] : 0;
      int predictor = 0;
      switch (filter) {
        case 0: predictor = 0; break;
        case 1: predictor = a; break;
        case 2: predictor = b; break;
        // The average filter rounds down.
        case 3: predictor = (a + b) / 2; break;
        case 4: predictor = Paeth(a, b, c); break;
        default: throw bad("the PNG picture's data is broken (filter " + std::to_string(filter) + ")");
      }
      // The sum wraps modulo 256 through the cast, as the filters need: 200 plus a predictor of
      // 100 gives 44.
      row[i] = static_cast<unsigned char>(line[1 + i] + predictor);
    }
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row.data() + x * channels;
      std::uint32_t r, g, b, alpha = 255;
      if (type == 3) {
        const std::size_t index = p[0];
        // An index whose three palette bytes would lie past the palette's end is refused.
        if (index * 3 + 2 >= palette.size()) throw bad("a pixel names a colour the palette lacks");
        r = static_cast<unsigned char>(palette[index * 3]);
        g = static_cast<unsigned char>(palette[index * 3 + 1]);
        b = static_cast<unsigned char>(palette[index * 3 + 2]);
        // tRNS gives one alpha per palette entry; entries beyond its length stay opaque.
        if (index < trns.size()) alpha = static_cast<unsigned char>(trns[index]);
      } else if (channels <= 2) {
        // Grey is copied into all three colours.
        r = g = b = p[0];
        if (channels == 2) alpha = p[1];
      } else {
        r = p[0];
        g = p[1];
        b = p[2];
        if (channels == 4) alpha = p[3];
      }
      out.SetPixel(static_cast<int>(x), static_cast<int>(y), alpha << 24 | r << 16 | g << 8 | b);
    }
    // The decoded row becomes the row above for the next line, and the old buffer is reused, since
    // every byte of it is overwritten.
    std::swap(prev, row);
  }
  return out;
}

// The length counts the body only, while the CRC covers the type and body together, as PNG
// requires.
void AddChunk(std::string& out, const char* type, const std::string& body) {
  PutBig32(out, static_cast<std::uint32_t>(body.size()));
  const std::string typed = std::string(type, 4) + body;
  out += typed;
  PutBig32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

}  // namespace

// Built once and handed out by reference.
const std::vector<int>& IconSizes() {
  static const std::vector<int> sizes = {16, 22, 24, 32, 48, 64, 128, 256};
  return sizes;
}

// The whole file is read into memory. If it is not a PNG, ReadPlainBmp gets a try, and if that
// fails too an Error naming the path is thrown.
Bitmap32 ReadIconPicture(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error(path + ": the icon picture cannot be read");
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Files shorter than eight bytes skip the PNG check and go to the BMP reader.
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), kPngSignature, 8) == 0) return ReadPng(path, bytes);
  Bitmap32 picture;
  if (ReadPlainBmp(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), kMaxSide, picture)) {
    // Only BMP pictures get the key colour made transparent; PNG pictures keep their own alpha.
    for (int y = 0; y < picture.Height(); ++y) {
      std::uint32_t* row = picture.Row(y);
      for (int x = 0; x < picture.Width(); ++x)
        if (row[x] == kMagenta) row[x] = 0;
    }
    return picture;
  }
  throw Error(path + ": the icon picture is neither a PNG nor an uncompressed BMP file");
}

Bitmap32 ScaleIcon(const Bitmap32& picture, int side) {
  // Centre it on a transparent square first.
  const int n = std::max(picture.Width(), picture.Height());
  // The square side is the longer side, and offsets round down: a 40 x 30 picture is drawn at (0,
  // 5) on a 40 x 40 square, the rest staying transparent 0.
  Bitmap32 square(n, n);
  square.Clear(0);
  square.Draw((n - picture.Width()) / 2, (n - picture.Height()) / 2, picture);
  // Channels premultiplied by alpha, so transparent pixels lend no colour.
  auto channel = [&](int x, int y, int c) -> double {
    // c 0, 1 and 2 pick red, green and blue (shifts 16, 8, 0), each times alpha; c 3 is alpha
    // itself as 0 to 1.
    const std::uint32_t p = square.Pixel(x, y);
    const double alpha = (p >> 24) / 255.0;
    return c == 3 ? alpha : ((p >> (16 - 8 * c)) & 0xFF) * alpha;
  };
  Bitmap32 out(side, side);
  // Source pixels per target pixel: a 64-pixel square made 16 gives 4, and made 32 from 16 gives
  // 0.5, which takes the interpolating branch.
  const double scale = static_cast<double>(n) / side;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      double sum[4] = {0, 0, 0, 0};
      if (scale >= 1.0) {
        // Every source pixel the target pixel covers, by how much of it.
        const double x0 = x * scale, x1 = x0 + scale, y0 = y * scale, y1 = y0 + scale;
        // Partly covered source pixels count by the fraction covered: with n=3 and side 2 the
        // scale is 1.5, so target x=0 spans 0 to 1.5 and takes source 0 at weight 1 and source 1
        // at weight 0.5.
        for (int sy = static_cast<int>(y0); sy < std::min(n, static_cast<int>(std::ceil(y1))); ++sy) {
          const double wy = std::min<double>(y1, sy + 1) - std::max<double>(y0, sy);
          for (int sx = static_cast<int>(x0); sx < std::min(n, static_cast<int>(std::ceil(x1))); ++sx) {
            const double w = wy * (std::min<double>(x1, sx + 1) - std::max<double>(x0, sx));
            for (int c = 0; c < 4; ++c) sum[c] += w * channel(sx, sy, c);
          }
        }
        // The weights of one target pixel add up to scale squared, so dividing turns the weighted
        // sum into an average.
        for (double& s : sum) s /= scale * scale;
      } else {
        // Maps the target pixel's centre back into the source and clamps it to the edge pixels:
        // with n=16 and side 32, x=0 gives -0.25, clamped to 0.
        const double fx = std::clamp((x + 0.5) * scale - 0.5, 0.0, n - 1.0);
        const double fy = std::clamp((y + 0.5) * scale - 0.5, 0.0, n - 1.0);
        const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        const int jx = std::min(ix + 1, n - 1), jy = std::min(iy + 1, n - 1);
        const double tx = fx - ix, ty = fy - iy;
        for (int c = 0; c < 4; ++c) {
          sum[c] = (channel(ix, iy, c) * (1 - tx) + channel(jx, iy, c) * tx) * (1 - ty) +
                   (channel(ix, jy, c) * (1 - tx) + channel(jx, jy, c) * tx) * ty;
        }
      }
      // Average alpha, 0 to 1.
      const double alpha = sum[3];
      std::uint32_t argb = 0;
      // A fully transparent result stays 0. Otherwise the premultiplied sums are divided by alpha
      // to get the colours back.
      if (alpha > 0) {
        // Rounds and clamps to a byte, since rounding can reach just past the 0 to 255 range.
        auto byte = [](double v) { return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L)); };
        argb = byte(alpha * 255) << 24 | byte(sum[0] / alpha) << 16 | byte(sum[1] / alpha) << 8 | byte(sum[2] / alpha);
      }
      out.SetPixel(x, y, argb);
    }
  }
  return out;
}

// Each row is a filter byte of 0 followed by R, G, B and A for each pixel taken from the ARGB
// value, so the bytes match the RGBA header written below.
std::string PngBytes(const Bitmap32& picture) {
  const int w = picture.Width(), h = picture.Height();
  std::string raw;
  raw.reserve(static_cast<std::size_t>(w * 4 + 1) * h);
  for (int y = 0; y < h; ++y) {
    raw.push_back(0);  // no filter
    const std::uint32_t* row = picture.Row(y);
    for (int x = 0; x < w; ++x) {
      const std::uint32_t p = row[x];
      raw.push_back(static_cast<char>((p >> 16) & 0xFF));
      raw.push_back(static_cast<char>((p >> 8) & 0xFF));
      raw.push_back(static_cast<char>(p & 0xFF));
      raw.push_back(static_cast<char>(p >> 24));
    }
  }
  // compressBound is the largest size compress2 can need; the buffer is cut to the real size
  // afterwards.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw Error("cannot compress an icon picture");
  packed.resize(packed_size);

  // The file is the signature, then IHDR, one IDAT holding all the data, and an empty IEND.
  std::string out(reinterpret_cast<const char*>(kPngSignature), 8);
  std::string header;
  PutBig32(header, static_cast<std::uint32_t>(w));
  PutBig32(header, static_cast<std::uint32_t>(h));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA, deflate, no filter set, not interlaced
  AddChunk(out, "IHDR", header);
  AddChunk(out, "IDAT", packed);
  AddChunk(out, "IEND", "");
  return out;
}

}  // namespace ambrelet::cli
