#pragma once
// Archive directories carry names as single-byte Windows-1252 text; the
// core works in UTF-8. These convert at that boundary.

#include <string>
#include <string_view>

namespace ambrelet {

// Every byte has a meaning (the five unassigned ones map to the matching
// C1 control characters), so decoding never fails.
std::string Cp1252ToUtf8(std::string_view bytes);

// Answers false when the text is not valid UTF-8 or holds a character that
// Windows-1252 cannot represent.
bool Utf8ToCp1252(std::string_view text, std::string& out);

}  // namespace ambrelet
