#pragma once
// Reading a project file into its lines.

#include <string>
#include <string_view>

#include "project/TBWex.h"

namespace ambrelet {

// The header that marks a scrambled file.
inline constexpr std::string_view kScrambledMarker = "Vellumkite=V3.0E";

// Splits text into lines: CR LF, a lone CR and a lone LF end a line; a last
// line without a break counts; a break at the very end adds no empty line;
// a NUL ends the text.
Lines SplitLines(std::string_view text);

// Reads a project file: splits it, descrambles it when line 0 is the
// marker, and decodes Windows-1252 to UTF-8. Throws when the file cannot
// be read.
Lines ReadProjectLines(const std::string& path);

}  // namespace ambrelet
