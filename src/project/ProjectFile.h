#pragma once
// Reading and writing project files.
//
// On disk a project file is single-byte Windows-1252 text with CR LF line
// ends. Line 0 is the header; when it is the scrambled marker, every later
// line is scrambled. Inside the core every line is UTF-8: the reader
// descrambles the stored bytes first and then decodes them; the writer
// encodes first and then scrambles.

#include <string>
#include <string_view>

#include "base/Windows1252.h"
#include "project/Lines.h"

namespace ambrelet {

// The header that marks a scrambled file.
inline constexpr std::string_view kScrambledMarker = "Vellumkite=V3.0E";
// The header the writer puts on a plain file that had the marker.
inline constexpr std::string_view kPlainHeader = "Vellumkite=V3.0";

// The scrambling shift. Characters in the printable range move by
// (line index mod kScrambleLineModulus) + (position mod
// kScrambleColumnModulus), wrapping round inside the range; the position
// counts from 1. Everything outside the range stays as it is.
inline constexpr unsigned char kScrambleFirst = 0x20;  // blank
inline constexpr unsigned char kScrambleLast = 0x7E;   // tilde
inline constexpr int kScrambleLineModulus = 11;
inline constexpr int kScrambleColumnModulus = 17;

// Splits text into lines: CR LF, a lone CR and a lone LF end a line; a last
// line without a break counts; a break at the very end adds no empty line;
// a NUL ends the text.
Lines SplitLines(std::string_view text);

// Undo and apply the scrambling on stored (single-byte) lines, in place.
// Line 0 is never changed; lists of fewer than two lines are left alone.
void DescrambleLines(Lines& lines);
void ScrambleLines(Lines& lines);

// The lines of a project file held in memory: split, descrambled when line
// 0 is the marker, decoded to UTF-8.
Lines DecodeProjectBytes(std::string_view bytes);

// Reads a project file as above. Throws ProjectError naming the file when
// it cannot be opened or read.
Lines ReadProjectLines(const std::string& path);

// Whether line 0 of the stored file is the scrambled marker.
bool IsScrambledHeader(const Lines& lines);

// Turns UTF-8 lines into the bytes of a project file with CR LF after every
// line. With scrambled, line 0 becomes the marker and the rest is
// scrambled; without, a marker on line 0 becomes the plain header so the
// file is not descrambled when read. Throws ProjectError naming `name` and
// the 1-based line of a character that Windows-1252 cannot hold.
std::string EncodeProjectBytes(const Lines& lines, bool scrambled, const std::string& name);

// Writes EncodeProjectBytes to path through a temporary file in the same
// folder and a rename, so a failure never leaves half a file.
void WriteProjectFile(const std::string& path, const Lines& lines, bool scrambled);

}  // namespace ambrelet
