/*
 * Converts text between the single-byte Windows-1252 code page and UTF-8. Decoding maps bytes 0x80
 * to 0x9F through a 32-entry table and every other byte to the same code point, then writes each
 * as UTF-8. Encoding reads one UTF-8 sequence at a time and turns its code point back into one
 * byte: directly when it lies below 0x80 or in 0xA0 to 0xFF, otherwise by searching the table.
 */
#include "packaging/Cp1252.h"

#include <cstdint>

namespace ambrelet {
namespace {

// Code points of the bytes 0x80 to 0x9F; the rest equal their byte value.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Every code point reaching here is below 0x10000, so three bytes suffice; 0xE9 gives 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (unsigned char b : bytes) {
    AppendUtf8(out, b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char32_t{b});
  }
  return out;
}

bool Utf8ToCp1252(std::string_view text, std::string& out) {
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    char32_t c;
    int more;
    if (b < 0x80) {
      c = b;
      more = 0;
    } else if ((b & 0xE0) == 0xC0) {
      c = b & 0x1F;
      more = 1;
    } else if ((b & 0xF0) == 0xE0) {
      c = b & 0x0F;
      more = 2;
    } else {
      return false;  // four-byte sequences lie outside the code page anyway
    }
    for (int k = 1; k <= more; ++k) {
      // A sequence cut short at the end of the text fails instead of reading past it.
      if (i + k >= text.size()) return false;
      auto n = static_cast<unsigned char>(text[i + k]);
      if ((n & 0xC0) != 0x80) return false;
      c = (c << 6) | (n & 0x3F);
    }
    // "C3 A9" builds c = 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is written as the single byte
    // 0xE9.
    i += more + 1;
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      if (more > 0 && c < 0x80) return false;  // overlong form
      out += static_cast<char>(c);
      continue;
    }
    bool found = false;
    // The table index k gives back the byte 0x80 + k; a code point in no range and not in the
    // table makes the whole conversion fail.
    for (int k = 0; k < 32; ++k) {
      if (kHigh[k] == c) {
        out += static_cast<char>(0x80 + k);
        found = true;
        break;
      }
    }
    if (!found) return false;
  }
  return true;
}

}  // namespace ambrelet
