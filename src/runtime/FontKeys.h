#pragma once
// The font keys labels and edit fields share: each changes one part of
// the font, and the kind hands the font to its control (ApplyFont).

#include <string>

#include "base/Text.h"
#include "platform/ports/Widgets.h"

namespace ambrelet {

inline void SetFontName(FontSpec& font, const std::string& value) { font.name = value; }
inline void SetFontColour(FontSpec& font, const std::string& value) {
  font.colour = static_cast<Colour>(StrToInt(value));
}
inline void SetFontHeight(FontSpec& font, const std::string& value) { font.height = StrToInt(value); }
// One word a line; styles add up and are never removed.
inline void AddFontStyle(FontSpec& font, const std::string& value) {
  if (value == "Bold") font.styles |= kFontBold;
  if (value == "Italic") font.styles |= kFontItalic;
  if (value == "Underline") font.styles |= kFontUnderline;
  if (value == "StrikeOut") font.styles |= kFontStrikeOut;
}

template <class T, void (*Set)(FontSpec&, const std::string&)>
void ReadFontKey(T& object, const std::string& value, int /*mode*/) {
  object.ApplyFont(Set, value);
}

}  // namespace ambrelet
