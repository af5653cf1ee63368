#pragma once
// Text helpers every key reader uses. All texts inside the core are UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace ambrelet {

// The text before the first "="; empty when the line has none.
std::string KeyOf(std::string_view line);
// The text after the first "="; the whole line when it has none.
std::string ValueOf(std::string_view line);

// A decimal 32-bit integer with an optional sign; throws ConversionError
// for anything else.
std::int32_t StrToInt(std::string_view text);
// As StrToInt, but answers false instead of throwing.
bool TryStrToInt(std::string_view text, std::int32_t& out);

// Flags in project files are true only for exactly "1".
inline bool FlagOf(std::string_view value) { return value == "1"; }

// Case-insensitive comparison of names: ASCII and the Latin-1 letters
// (a project may name a panel "Menü").
bool SameText(std::string_view a, std::string_view b);
// Lower-cases ASCII and Latin-1 letters of a UTF-8 text.
std::string LowerName(std::string_view text);

// Removes blanks and control characters at both ends.
std::string Trim(std::string_view text);

// A name as it may be shown on a terminal or in a message: control
// characters (C0, DEL, C1) and the marks that reorder text are written as
// \xHH or \u{HHHH}, and a backslash before one of those letters stays as
// it is; nothing in it can move the cursor, change colours or the window
// title, or start a new line.
std::string PrintableText(std::string_view text);
// True when text holds a character PrintableText would escape.
bool HasControlCharacters(std::string_view text);

bool Contains(std::string_view text, std::string_view part);
bool StartsWith(std::string_view text, std::string_view prefix);

}  // namespace ambrelet
