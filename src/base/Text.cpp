/*
 * Text helpers that work on UTF-8: key=value splitting, strict 32-bit parsing, case-insensitive
 * comparison and lower-casing, trimming, and escaping for display. SameText and LowerName share
 * one decoder, which maps each malformed byte to a code point in 0xDC80..0xDCFF. Folding leaves
 * those code points alone, and AppendUtf8 writes each back as the same byte. PrintableText and
 * HasControlCharacters share ControlAt, so the check answers true exactly when escaping would
 * change the text.
 */
#include "base/Text.h"

#include <limits>

#include "base/Errors.h"

namespace ambrelet {

// Example: a=b=c gives key a, and ValueOf gives b=c; only the first = splits.
std::string KeyOf(std::string_view line) {
  const auto pos = line.find('=');
  if (pos == std::string_view::npos) return {};
  return std::string(line.substr(0, pos));
}

std::string ValueOf(std::string_view line) {
  const auto pos = line.find('=');
  if (pos == std::string_view::npos) return std::string(line);
  return std::string(line.substr(pos + 1));
}

bool TryStrToInt(std::string_view text, std::int32_t& out) {
  std::size_t i = 0;
  // Leading blanks are accepted, as the platform's conversion does.
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  // A sign or blanks with no digit after them fail; out is written only on success.
  if (i >= text.size()) return false;
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10 + (c - '0');
    // The bound is one above INT32_MAX so that -2147483648 still parses, and stopping here keeps
    // value far from int64 overflow however many digits follow; 2147483648 passes this test and is
    // rejected below unless it is negative.
    if (value > static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1) return false;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<std::int32_t>::min() ||
      value > std::numeric_limits<std::int32_t>::max()) {
    return false;
  }
  out = static_cast<std::int32_t>(value);
  return true;
}

std::int32_t StrToInt(std::string_view text) {
  std::int32_t value = 0;
  if (!TryStrToInt(text, value)) throw ConversionError(std::string(text));
  return value;
}

namespace {

// Folds one code point: ASCII letters and the Latin-1 capitals
// U+00C0..U+00DE (except the multiplication sign) to lower case, and the
// capitals of Windows-1252's upper half (S, OE, Z with caron, Y diaeresis).
char32_t FoldCase(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x160: return 0x161;
    case 0x152: return 0x153;
    case 0x17D: return 0x17E;
    case 0x178: return 0xFF;
    default: return c;
  }
}

// Decodes the next UTF-8 code point; a malformed byte stands for itself.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  // Precondition: i < s.size(). Overlong forms and surrogates are decoded as they stand; only lone
  // or truncated sequences fall through to the end.
  const auto b0 = static_cast<unsigned char>(s[i]);
  auto cont = [&](std::size_t k) {
    return i + k < s.size() && (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
  };
  if (b0 < 0x80) { ++i; return b0; }
  if ((b0 & 0xE0) == 0xC0 && cont(1)) {
    char32_t c = ((b0 & 0x1F) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3F);
    i += 2;
    return c;
  }
  if ((b0 & 0xF0) == 0xE0 && cont(1) && cont(2)) {
    char32_t c = ((b0 & 0x0F) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3F);
    i += 3;
    return c;
  }
  if ((b0 & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
    char32_t c = ((b0 & 0x07) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3F) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3F) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3F);
    i += 4;
    return c;
  }
  ++i;
  // Only bytes 0x80..0xFF get here, because ASCII returns early, so the result lies in
  // 0xDC80..0xDCFF, the range AppendUtf8 turns back into the byte.
  return 0xDC00 + b0;  // a lone byte; kept distinct from every real letter
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c >= 0xDC80 && c <= 0xDCFF) {  // a lone byte read above
    out.push_back(static_cast<char>(c - 0xDC00));
  } else if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

bool SameText(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    // Compares code point by code point, so Menü and MENÜ match (U+00DC folds to U+00FC), while
    // the byte positions i and j may advance by different amounts.
    if (FoldCase(NextCodePoint(a, i)) != FoldCase(NextCodePoint(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

std::string LowerName(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) AppendUtf8(out, FoldCase(NextCodePoint(text, i)));
  return out;
}

std::string Trim(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
  return std::string(text.substr(b, e - b));
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr clamps, so a text shorter than prefix gives a shorter view that compares unequal.
  return text.substr(0, prefix.size()) == prefix;
}

namespace {

// The length of the character at text[i] that PrintableText escapes, 0
// for one it keeps: C0 controls and DEL (one byte), C1 controls
// (U+0080..U+009F, two bytes) and the directional marks and overrides
// (U+200E, U+200F, U+202A..U+202E, U+2066..U+2069, three bytes).
std::size_t ControlAt(std::string_view text, std::size_t i, unsigned& code) {
  const auto b = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  if (b(0) < 0x20 || b(0) == 0x7F) {
    code = b(0);
    return 1;
  }
  if (b(0) == 0xC2 && i + 1 < text.size() && b(1) >= 0x80 && b(1) <= 0x9F) {
    code = b(1);
    return 2;
  }
  if (b(0) == 0xE2 && i + 2 < text.size()) {
    // Rebuilds the code point from a three-byte sequence with lead E2: E2 80 8E gives 0x2000 | 0 |
    // 0x0E = 0x200E, and E2 81 A6 gives 0x2000 | 0x40 | 0x26 = 0x2066.
    code = 0x2000u | ((b(1) & 0x3Fu) << 6) | (b(2) & 0x3Fu);
    if (code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) {
      return 3;
    }
  }
  return 0;
}

}  // namespace

std::string PrintableText(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    unsigned code = 0;
    const std::size_t n = ControlAt(text, i, code);
    if (n == 0) {
      out += text[i++];
      continue;
    }
    if (code < 0x100) {
      out += "\\x";
      out += hex[code >> 4];
      out += hex[code & 0xF];
    } else {
      out += "\\u{";
      for (int shift = 12; shift >= 0; shift -= 4) out += hex[(code >> shift) & 0xF];
      out += "}";
    }
    i += n;
  }
  return out;
}

bool HasControlCharacters(std::string_view text) {
  // Stepping one byte at a time is enough, because continuation bytes 0x80..0xBF never match a
  // lead byte that ControlAt looks for.
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned code = 0;
    if (ControlAt(text, i, code) != 0) return true;
  }
  return false;
}

}  // namespace ambrelet
