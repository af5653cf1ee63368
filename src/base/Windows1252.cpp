/*
 * Converts between Windows-1252 bytes and UTF-8 through one table for the bytes 0x80..0x9F; every
 * other byte stands for the code point of the same number. Decoding writes each byte as one to
 * three UTF-8 bytes. Encoding reads code points with the strict NextUtf8 and maps each back
 * through EncodeChar, stopping at the first one that has no byte.
 */
#include "base/Windows1252.h"

namespace ambrelet {

namespace {

// Code points of the bytes 0x80..0x9F; the unassigned ones map to
// themselves.
constexpr char16_t kUpperControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void AppendUtf8(std::string& out, char32_t c) {
  // Three bytes at most are enough, because the table's values and the bytes 0xA0..0xFF are all
  // below 0x10000.
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

bool EncodeChar(char32_t c, char& out) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    out = static_cast<char>(c);
    return true;
  }
  // Example: U+20AC sits at index 0 and becomes byte 0x80. A C1 code point outside the five
  // self-mapped entries, such as U+0080, finds no match.
  for (int k = 0; k < 32; ++k) {
    if (kUpperControls[k] == c) {
      out = static_cast<char>(0x80 + k);
      return true;
    }
  }
  return false;
}

}  // namespace

// Strict UTF-8 decoding of one code point; false for broken sequences,
// overlong forms and surrogates.
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& c) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
  const auto cont = [&](std::size_t k) { return i + k < s.size() && (byte(k) & 0xC0) == 0x80; };
  // Precondition: i < s.size().
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) {
    c = b0;
    i += 1;
    return true;
  }
  if ((b0 & 0xE0) == 0xC0 && cont(1)) {
    c = ((b0 & 0x1Fu) << 6) | (byte(1) & 0x3Fu);
    // The value checks reject overlong forms, such as C0 80 for NUL, and surrogates; the four-byte
    // check also rejects values above U+10FFFF.
    if (c < 0x80) return false;
    i += 2;
    return true;
  }
  if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    c = ((b0 & 0x0Fu) << 12) | ((byte(1) & 0x3Fu) << 6) | (byte(2) & 0x3Fu);
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += 3;
    return true;
  }
  if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    c = ((b0 & 0x07u) << 18) | ((byte(1) & 0x3Fu) << 12) | ((byte(2) & 0x3Fu) << 6) |
        (byte(3) & 0x3Fu);
    if (c < 0x10000 || c > 0x10FFFF) return false;
    i += 4;
    return true;
  }
  return false;
}

std::string DecodeWindows1252(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out.push_back(ch);
    } else if (b < 0xA0) {
      AppendUtf8(out, kUpperControls[b - 0x80]);
    } else {
      AppendUtf8(out, b);
    }
  }
  return out;
}

bool TryEncodeWindows1252(std::string_view utf8, std::string& out, std::size_t& bad_offset) {
  out.clear();
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const std::size_t at = i;
    char32_t c = 0;
    char b = 0;
    if (!NextUtf8(utf8, i, c) || !EncodeChar(c, b)) {
      // On failure, out keeps the bytes encoded before the failing character.
      bad_offset = at;
      return false;
    }
    out.push_back(b);
  }
  return true;
}

}  // namespace ambrelet
