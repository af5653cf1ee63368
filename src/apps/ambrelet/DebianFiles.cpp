#include "apps/ambrelet/DebianFiles.h"

#include <zlib.h>

#include <ctime>

#include "apps/ambrelet/DebianRules.h"
#include "base/Errors.h"

namespace ambrelet::cli {

namespace {

// Escapes the four characters that break element text or double-quoted attributes: "A&B" becomes
// "A&amp;B". The apostrophe is left as is.
std::string Xml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// A roff text line: backslashes and minus signs written out, no control
// character at its start.
std::string Roff(const std::string& text) {
  // "\\e" prints a backslash and "\\-" a real minus sign. The zero-width "\\&" keeps a leading "."
  // or "'" from being read as a request.
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out.push_back(c);
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// gmtime_r makes the output independent of the local time zone, so the same date gives the same
// text on any machine.
std::string Time(std::int64_t seconds, const char* format) {
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

std::string MaintainerName(const std::string& maintainer) {
  const auto open = maintainer.find(" <");
  return open == std::string::npos ? maintainer : maintainer.substr(0, open);
}

// The long description, every paragraph as control files write it.
std::string LongDescription(const PackageInfo& p) {
  // An empty description falls back to a sentence built from the title.
  return p.description.empty()
             ? p.title + " is a custom browser application: web pages in a window of its own design."
             : p.description;
}

}  // namespace

// Any "-" at all counts as a revision: "1.2" is native, "1.2-1" is not.
bool IsNativeVersion(const std::string& version) { return version.find('-') == std::string::npos; }

// Depends and Homepage appear only when set. Section and Priority are fixed. The long description
// follows, wrapped.
std::string ControlFile(const PackageInfo& p) {
  std::string c = "Package: " + p.name + "\nVersion: " + p.version + "\nArchitecture: " + p.architecture +
                  "\nMaintainer: " + p.maintainer + "\nInstalled-Size: " + std::to_string(p.installed_kib) + "\n";
  if (!p.depends.empty()) c += "Depends: " + p.depends + "\n";
  c += "Section: web\nPriority: optional\n";
  if (!p.homepage.empty()) c += "Homepage: " + p.homepage + "\n";
  c += "Description: " + p.summary + "\n";
  // Continuation lines start with a blank and stay within 80 columns; an
  // empty line is " .".
  std::string line, word;
  // The added newline makes the loop's newline branch flush the last line.
  const std::string text = LongDescription(p) + "\n";
  auto put_word = [&] {
    if (word.empty()) return;
    // A line holds at most 78 characters, 79 with its leading blank. With 75 on the line, a
    // 3-letter word gives 75+1+3=79, so the line is written first. A single word longer than 78
    // stays whole on its own line.
    if (!line.empty() && line.size() + 1 + word.size() > 78) {
      c += " " + line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    word.clear();
  };
  for (char ch : text) {
    if (ch == ' ' || ch == '\t') {
      // Runs of blanks and tabs give empty words, which put_word ignores, so they collapse to one
      // space.
      put_word();
    } else if (ch == '\n') {
      put_word();
      // Each newline ends a line, so an empty line (a paragraph break) becomes " .".
      c += line.empty() ? " .\n" : " " + line + "\n";
      line.clear();
    } else {
      word.push_back(ch);
    }
  }
  return c;
}

std::string DesktopEntry(const PackageInfo& p) {
  return "[Desktop Entry]\nType=Application\nName=" + p.title + "\nComment=" + p.summary + "\nExec=" + p.name +
         "\nIcon=" + p.app_id + "\nTerminal=false\nCategories=" + p.categories + "\n";
}

std::string MetainfoFile(const PackageInfo& p) {
  std::string m = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<component type=\"desktop-application\">\n";
  m += "  <id>" + Xml(p.app_id) + "</id>\n";
  m += "  <metadata_license>CC0-1.0</metadata_license>\n";
  m += "  <project_license>" + Xml(p.licence) + "</project_license>\n";
  m += "  <name>" + Xml(p.title) + "</name>\n";
  m += "  <summary>" + Xml(p.summary) + "</summary>\n";
  m += "  <description>\n";
  std::string paragraph;
  // The added "\n\n" guarantees the last paragraph meets a double newline and is written.
  const std::string text = LongDescription(p) + "\n\n";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Two newlines end a paragraph, and i skips the second one. A single newline is folded into a
    // space. Empty paragraphs are not written.
    if (text[i] == '\n' && (i + 1 < text.size() && text[i + 1] == '\n')) {
      if (!paragraph.empty()) m += "    <p>" + Xml(paragraph) + "</p>\n";
      paragraph.clear();
      ++i;
    } else {
      paragraph.push_back(text[i] == '\n' ? ' ' : text[i]);
    }
  }
  m += "  </description>\n";
  // The menu categories again: software centres read them from here.
  m += "  <categories>\n";
  std::string category;
  // Only ";"-ended names are written: "Network;WebBrowser;" gives two entries, and text after the
  // last ";" is not written.
  for (char ch : p.categories) {
    if (ch != ';') {
      category.push_back(ch);
      continue;
    }
    if (!category.empty()) m += "    <category>" + Xml(category) + "</category>\n";
    category.clear();
  }
  m += "  </categories>\n";
  m += "  <launchable type=\"desktop-id\">" + Xml(p.app_id) + ".desktop</launchable>\n";
  m += "  <icon type=\"stock\">" + Xml(p.app_id) + "</icon>\n";
  if (!p.homepage.empty()) m += "  <url type=\"homepage\">" + Xml(p.homepage) + "</url>\n";
  m += "  <developer_name>" + Xml(MaintainerName(p.maintainer)) + "</developer_name>\n";
  m += "  <provides>\n    <binary>" + Xml(p.name) + "</binary>\n  </provides>\n";
  m += "  <content_rating type=\"oars-1.1\"/>\n";
  m += "  <releases>\n    <release version=\"" + Xml(p.version) + "\" date=\"" + Time(p.date, "%Y-%m-%d") +
       "\"/>\n  </releases>\n";
  m += "</component>\n";
  return m;
}

std::string CopyrightFile(const PackageInfo& p) {
  std::string c = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\nUpstream-Name: " +
                  p.title + "\n";
  if (!p.homepage.empty()) c += "Source: " + p.homepage + "\n";
  c += "\nFiles: *\nCopyright: " + Time(p.date, "%Y") + " " + MaintainerName(p.maintainer) + "\nLicense: " + p.licence + "\n";
  const std::string common = CommonLicenceFile(p.licence);
  std::string text = p.licence_text;
  // When Debian ships the licence, a pointer to its file replaces licence_text.
  if (!common.empty()) {
    text = "On Debian systems, the complete text of this licence can be found in " + common + ".";
  }
  std::string line;
  for (char ch : text + "\n") {
    if (ch != '\n') {
      line.push_back(ch);
      continue;
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r')) line.pop_back();
    c += line.empty() ? " .\n" : " " + line + "\n";
    line.clear();
  }
  // A text that ended with newlines leaves " ." lines at the end.
  while (c.size() >= 3 && c.compare(c.size() - 3, 3, " .\n") == 0) c.resize(c.size() - 3);
  return c;
}

// A single changelog entry. The two blanks between maintainer and date belong to the trailer
// line's format, and "+0000" matches Time's UTC.
std::string ChangelogFile(const PackageInfo& p) {
  return p.name + " (" + p.version + ") unstable; urgency=medium\n\n  * Package of " + p.title +
         " " + p.version + ".\n\n -- " + p.maintainer + "  " + Time(p.date, "%a, %d %b %Y %H:%M:%S +0000") + "\n";
}

std::string ManualPage(const PackageInfo& p) {
  std::string upper;
  // Upper-cases ASCII letters only, by subtracting 32, for the .TH title.
  for (char c : p.name) upper.push_back(static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c));
  return ".TH " + Roff(upper) + " 1 \"" + Time(p.date, "%Y-%m-%d") + "\" \"" + Roff(p.version) + "\"\n" +
         ".SH NAME\n" + Roff(p.name) + " \\- " + Roff(p.summary) + "\n" +
         ".SH SYNOPSIS\n.B " + Roff(p.name) + "\n.RI [ address ]\n" +
         ".SH DESCRIPTION\n" + Roff(LongDescription(p)) + "\n.PP\n" +
         "An address given on the command line is opened instead of the start page.\n";
}

// windowBits 31 is 15 plus 16, which asks zlib for a gzip wrapper. memLevel 9 is the largest. The
// output buffer is deflateBound plus a margin, so one Z_FINISH call is expected to finish the
// stream. If it does not, status is not Z_STREAM_END and the function throws.
std::string Gzip(const std::string& bytes) {
  z_stream z{};
  // 31: a gzip wrapper; zlib writes its header with no name and time 0.
  if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY) != Z_OK) throw Error("cannot compress");
  std::string out(deflateBound(&z, static_cast<uLong>(bytes.size())) + 32, '\0');
  // zlib's next_in is not const; deflate only reads the input.
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&z, Z_FINISH);
  // Trimmed to the bytes actually written before the stream is freed.
  out.resize(z.total_out);
  deflateEnd(&z);
  if (status != Z_STREAM_END) throw Error("cannot compress");
  return out;
}

}  // namespace ambrelet::cli
