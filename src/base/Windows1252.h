#pragma once
// Project files, setup descriptions and archive directories store single-byte
// Windows-1252 text; the core works in UTF-8. These convert at that boundary.

#include <cstddef>
#include <string>
#include <string_view>

namespace ambrelet {

// Windows-1252 bytes to UTF-8. Every byte has a character, so decoding
// never fails; the five bytes the code page leaves unassigned become the
// control characters of the same number, as the platform does.
std::string DecodeWindows1252(std::string_view bytes);
// UTF-8 to Windows-1252. Answers false and the byte offset of the first
// character that has no single-byte form (or of broken UTF-8).
bool TryEncodeWindows1252(std::string_view utf8, std::string& out, std::size_t& bad_offset);

// Strict UTF-8 decoding of the code point at i, moving i past it; false for
// broken sequences, overlong forms and surrogates.
bool NextUtf8(std::string_view s, std::size_t& i, char32_t& c);

}  // namespace ambrelet
