/*
 * Turns a setup description's bytes into a SetupDescription and back. LoadSetupDescription reads
 * the whole file, and DecodeSetupDescription picks UTF-8 (after a byte order mark) or Windows-1252
 * and splits it into lines. Reader then walks the lines: each "Object" line opens a block whose
 * keys go to the handler for its kind until an "end" line. Keys are applied as met, so a repeated
 * key overwrites the earlier value, except Addfile entries, which accumulate. IsPlainName and
 * IsContainedPath are the tests the reader uses to refuse a title or an Addfile path.
 */
#include "installer/SetupDescription.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/FileUtil.h"
#include "base/Errors.h"
#include "base/FileLookup.h"
#include "project/ProjectFile.h"
#include "base/Text.h"
#include "base/Windows1252.h"

namespace ambrelet {
namespace {

// Holds references to the lines, folder, file name and output, so these must outlive Run. i_ is
// the cursor shared by Run and ReadBlock; after a block it rests on that block's "end" line.
class Reader {
 public:
  Reader(const Lines& lines, const std::string& work_folder, const std::string& file, SetupDescription& d)
      : lines_(lines), work_(work_folder), file_(file), d_(d) {}

  void Run() {
    // Lines that are neither Object lines nor inside a block being read are ignored.
    for (i_ = 1; i_ < lines_.size(); ++i_) {
      if (KeyOf(lines_[i_]) != "Object") continue;
      const std::size_t object_line = i_;
      // Each test looks at whatever line i is at that moment, so a block
      // whose value changes kind mid-way is read as a block of each kind.
      if (ValueOf(lines_[i_]) == "Setup") ReadBlock(object_line, [&](auto& k, auto& v) { SetupKey(k, v); });
      if (i_ < lines_.size() && ValueOf(lines_[i_]) == "Toolweb")
        ReadBlock(object_line, [&](auto& k, auto& v) { ToolwebKey(k, v); });
      if (i_ < lines_.size() && ValueOf(lines_[i_]) == "Panel")
        ReadBlock(object_line, [&](auto& k, auto& v) { PanelKey(k, v); });
      if (i_ < lines_.size() && ValueOf(lines_[i_]) == "Button") {
        // The button's name is taken from two lines below the Object line (Object at index 5 reads
        // index 7), so a shorter remainder is reported as an unclosed block.
        if (i_ + 2 >= lines_.size()) Unclosed(object_line);
        const std::string which = ValueOf(lines_[i_ + 2]);
        int button = which == "Back" ? kBackButton : which == "Forward" ? kForwardButton
                   : which == "Cancel" ? kCancelButton : -1;
        // Any other name leaves button at -1: the block is not read, and the outer loop carries on
        // from the next line, reacting only to Object lines.
        if (button >= 0) {
          ReadBlock(object_line, [&](auto& k, auto& v) { ButtonKey(d_.Buttons[button], k, v); });
        }
      }
    }
  }

 private:
  // Advances i_ one line at a time and hands each key and value to apply. It returns with i_ on
  // the exact "end" line, and running out of lines throws, naming the block's Object line.
  template <class Apply>
  void ReadBlock(std::size_t object_line, Apply apply) {
    for (;;) {
      ++i_;
      if (i_ >= lines_.size()) Unclosed(object_line);
      if (lines_[i_] == "end") return;
      const std::string key = KeyOf(lines_[i_]);
      const std::string value = ValueOf(lines_[i_]);
      apply(key, value);
    }
  }

  // object_line is a 0-based index, reported 1-based.
  [[noreturn]] void Unclosed(std::size_t object_line) {
    throw ProjectError(file_, static_cast<int>(object_line) + 1,
                       "the block is not closed: the file ends before its \"end\" line");
  }

  // A value TryStrToInt rejects becomes a ProjectError at the current line, carrying
  // ConversionError's message.
  std::int32_t Int(const std::string& value) {
    std::int32_t n = 0;
    if (!TryStrToInt(value, n)) throw ProjectError(file_, static_cast<int>(i_) + 1, ConversionError(value).what());
    return n;
  }

  // The working folder is prefixed as it is, with no separator added, so it must already end in
  // one for the result to lie inside it.
  std::string Picture(const std::string& value) { return work_ + ToSlashes(value); }

  void SetupKey(const std::string& key, const std::string& value) {
    if (key == "TargetFile") d_.TargetFile = value;
    if (key == "Method") d_.Method = value;
    if (key == "Description") d_.Description = value;
    if (key == "Icon") d_.Icon = value;
    if (key == "Addfile") {
      // Checked before storing, so an absolute or climbing entry stops reading the whole
      // description.
      if (!IsContainedPath(value)) {
        throw ProjectError(file_, static_cast<int>(i_) + 1,
                           "Addfile \"" + value + "\" must name a file inside the installer's folder");
      }
      d_.Addfile.push_back(value);
    }
    if (key == "Encrypted") d_.Encrypted = FlagOf(value);
    if (key == "AlphaColor") d_.AlphaColor = Int(value);
    if (key == "SetupName") d_.SetupName = value;
    if (key == "ControlPanel") d_.ControlPanel = value;
    if (key == "TextBoxColor") d_.TextBoxColor = static_cast<Colour>(Int(value));
    if (key == "Fontname") d_.Font.name = value;
    if (key == "Fontcolor") d_.Font.colour = static_cast<Colour>(Int(value));
    if (key == "Fontheight") d_.Font.height = Int(value);
    if (key == "Fontstyle") {
      // The whole value is one word: "Bold,Italic" matches none of them.
      d_.Font.styles = 0;
      if (value == "Bold") d_.Font.styles = kFontBold;
      if (value == "Italic") d_.Font.styles = kFontItalic;
      if (value == "Underline") d_.Font.styles = kFontUnderline;
      if (value == "StrikeOut") d_.Font.styles = kFontStrikeOut;
    }
    if (key == "AmbreletTitle") {
      // An empty title passes this test.
      if (!IsPlainName(value)) {
        throw ProjectError(file_, static_cast<int>(i_) + 1,
                           "AmbreletTitle \"" + value + "\" cannot name a shortcut: it holds '/', '\\' or is \"..\"");
      }
      d_.AmbreletTitle = value;
    }
    if (key == "Language") d_.Language = value;
    if (key == "Licence") d_.Licence = value;
    if (key == "Destination") d_.Destination = value;
    if (key == "Folder") d_.Folder = value;
    if (key == "ReadMe") d_.ReadMe = value;
    if (key == "LaunchProg") d_.LaunchProg = FlagOf(value);
    if (key == "DesktopIcon") d_.DesktopIcon = FlagOf(value);
    // A blank value keeps the default "Utility;".
    if (key == "Categories" && !Trim(value).empty()) d_.Categories = Trim(value);
  }

  // Top and Left move the page area and keep its size; Width and Height resize it from the current
  // corner. From the default 104,16 to 497,321, "Top=20" gives top 20 and bottom 325, and a later
  // "Height=100" gives bottom 120.
  void ToolwebKey(const std::string& key, const std::string& value) {
    Rect& r = d_.PageArea;
    if (key == "Top") {
      const int h = r.bottom - r.top;
      r.top = Int(value);
      r.bottom = r.top + h;
    }
    if (key == "Left") {
      const int w = r.right - r.left;
      r.left = Int(value);
      r.right = r.left + w;
    }
    if (key == "Width") r.right = r.left + Int(value);
    if (key == "Height") r.bottom = r.top + Int(value);
  }

  void PanelKey(const std::string& key, const std::string& value) {
    if (key == "Bitmap") d_.PanelBitmap = Picture(value);
    if (key == "InvisibleColor") d_.PanelKeyColor = static_cast<Colour>(Int(value));
  }

  void ButtonKey(SetupButtonSkin& b, const std::string& key, const std::string& value) {
    if (key == "Top") b.position.y = Int(value);
    if (key == "Left") b.position.x = Int(value);
    if (key == "Mask") b.ImageNormal = Picture(value);
    if (key == "Touched") b.ImageOver = Picture(value);
    if (key == "Pressed") b.ImagePressed = Picture(value);
    if (key == "Disabled") b.ImageDisabled = Picture(value);
    if (key == "InvisibleColor") b.KeyColor = static_cast<Colour>(Int(value));
  }

  const Lines& lines_;
  const std::string& work_;
  const std::string& file_;
  SetupDescription& d_;
  // Starts at 1, past the header; Run sets it again anyway.
  std::size_t i_ = 1;
};

}  // namespace

// A value that is only blanks counts as no licence (and, below, as no readme).
bool SetupDescription::HasLicence() const { return !Trim(Licence).empty(); }
bool SetupDescription::HasReadMe() const { return !Trim(ReadMe).empty(); }

SetupDescription ReadSetupDescription(const Lines& lines, const std::string& work_folder,
                                      const std::string& file) {
  SetupDescription d;
  Reader(lines, work_folder, file, d).Run();
  return d;
}

SetupDescription LoadSetupDescription(const std::string& file, const std::string& work_folder) {
  UniqueFd fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw ProjectError(file, 0, std::string("cannot open the setup description: ") + std::strerror(errno));
  std::string bytes;
  char buffer[65536];
  for (;;) {
    // A short count is taken as end of file. A file that is an exact multiple of the buffer size
    // needs one more read, which returns 0 and ends the loop.
    const ssize_t n = ReadFull(fd.get(), buffer, sizeof buffer);
    if (n < 0) throw ProjectError(file, 0, std::string("cannot read the setup description: ") + std::strerror(errno));
    bytes.append(buffer, static_cast<std::size_t>(n));
    if (static_cast<std::size_t>(n) < sizeof buffer) break;
  }
  return ReadSetupDescription(DecodeSetupDescription(bytes), work_folder, file);
}

namespace {
constexpr std::string_view kUtf8Marker = "\xEF\xBB\xBF";
}

Lines DecodeSetupDescription(std::string_view bytes) {
  // Fewer than three bytes give a shorter view that cannot equal the marker, so such input is read
  // as Windows-1252.
  const bool utf8 = bytes.substr(0, kUtf8Marker.size()) == kUtf8Marker;
  if (utf8) bytes.remove_prefix(kUtf8Marker.size());
  Lines lines = SplitLines(bytes);
  if (!utf8) {
    for (auto& line : lines) line = DecodeWindows1252(line);
  }
  return lines;
}

// Every line is validated, even after one has failed to fit Windows-1252, so an invalid line
// throws whichever form is chosen. Once fits turns false it stays false, and the output is rebuilt
// entirely as UTF-8 behind the marker.
std::string EncodeSetupDescription(const Lines& lines) {
  std::string out;
  bool fits = true;
  for (const auto& line : lines) {
    std::size_t i = 0;
    char32_t c = 0;
    while (i < line.size()) {
      if (!NextUtf8(line, i, c)) throw Error("\"" + line + "\" is not UTF-8 text");
    }
    // The explicit length 3 is needed so that the NUL is part of the searched set.
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      throw Error("\"" + line + "\" holds a line break or a NUL character");
    }
    std::string bytes;
    std::size_t bad = 0;
    if (fits && TryEncodeWindows1252(line, bytes, bad)) {
      out += bytes + "\r\n";
    } else {
      fits = false;
    }
  }
  if (fits) return out;
  out = std::string(kUtf8Marker);
  for (const auto& line : lines) out += line + "\r\n";
  return out;
}

// Only the dot test uses the trimmed name, so " .. " is refused; the slash tests look at the whole
// name.
bool IsPlainName(const std::string& name) {
  const std::string t = Trim(name);
  return t != "." && t != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// A leading '/', a drive letter such as "C:" and a blank path are refused outright. Each
// '/'-separated component is then compared whole with "..", so "a/../b" fails and "a..b" passes.
// start <= size also visits the empty component after a trailing '/'.
bool IsContainedPath(const std::string& path) {
  const std::string p = ToSlashes(path);
  if (Trim(p).empty() || p[0] == '/' || (p.size() >= 2 && p[1] == ':')) return false;
  std::size_t start = 0;
  while (start <= p.size()) {
    std::size_t end = p.find('/', start);
    if (end == std::string::npos) end = p.size();
    if (p.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace ambrelet
