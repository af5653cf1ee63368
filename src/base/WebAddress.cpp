/*
 * Reads and writes web addresses with string work, asking the file system only where a file must
 * be found. SchemeOf underlies the rest. OriginOf reduces http and https addresses to scheme,
 * lower-cased host and explicit port. FilePathOf and FileAddressOf convert between file: addresses
 * and local paths through percent-decoding and percent-encoding. LocalFileAddress re-encodes a
 * joined file: address by probing an existence test the caller supplies, and IsFileInFolder
 * compares resolved paths component by component.
 */
#include "base/WebAddress.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "base/Text.h"

namespace ambrelet {

namespace {

namespace fs = std::filesystem;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> PercentDecode(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // A % needs two hex digits after it, and %00 is refused; either failure rejects the whole
    // text.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char c = static_cast<char>(high * 16 + low);
    if (c == '\0') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

}  // namespace

std::string SchemeOf(std::string_view text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || colon < 2) return {};
  if (!std::isalpha(static_cast<unsigned char>(text[0]))) return {};
  for (std::size_t i = 1; i < colon; ++i) {
    const char c = text[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
  }
  return LowerName(text.substr(0, colon));
}

std::optional<std::string> OriginOf(const std::string& url) {
  const std::string scheme = SchemeOf(url);
  if (scheme != "http" && scheme != "https") return std::nullopt;
  if (url.compare(scheme.size(), 3, "://") != 0) return std::nullopt;
  const std::size_t start = scheme.size() + 3;
  const std::size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // User name and password are not part of the origin.
  if (const auto at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string host = authority;
  std::string port;
  // A bracketed IPv6 host keeps its brackets and its inner colons, as in [::1]:8080; anything but
  // a colon after ] is refused.
  if (!authority.empty() && authority[0] == '[') {
    const auto close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    host = authority.substr(0, close + 1);
    if (close + 1 < authority.size()) {
      if (authority[close + 1] != ':') return std::nullopt;
      port = authority.substr(close + 2);
    }
  } else if (const auto colon = authority.rfind(':'); colon != std::string::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return std::nullopt;
  if (!std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); })) return std::nullopt;
  // Capping the port at five digits before stol rules out overflow. 00080 is read as 80, 0 and
  // values over 65535 are refused, and an empty port, as in host:, takes the scheme's default.
  if (port.size() > 5) return std::nullopt;
  long number = port.empty() ? (scheme == "http" ? 80 : 443) : std::stol(port);
  if (number <= 0 || number > 65535) return std::nullopt;
  return scheme + "://" + LowerName(host) + ":" + std::to_string(number);
}

std::optional<std::string> FilePathOf(const std::string& url) {
  // A scheme of file guarantees four characters before the colon, so comparing from index 4 stays
  // in range.
  if (SchemeOf(url) != "file" || url.compare(4, 3, "://") != 0) return std::nullopt;
  const std::size_t slash = url.find('/', 7);
  if (slash == std::string::npos) return std::nullopt;
  const std::string host = LowerName(url.substr(7, slash - 7));
  if (!host.empty() && host != "localhost") return std::nullopt;
  const std::string encoded = url.substr(slash, url.find_first_of("?#", slash) - slash);
  const auto path = PercentDecode(encoded);
  if (!path) return std::nullopt;
  return fs::path(*path).lexically_normal().string();
}

std::string FileAddressOf(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (const char ch : path) {
    const auto c = static_cast<unsigned char>(ch);
    const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                      c == '-' || c == '.' || c == '_' || c == '~';
    if (keep) {
      out += ch;
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 0xF];
    }
  }
  return out;
}

std::string LocalFileAddress(const std::string& address, const std::function<bool(const std::string&)>& exists) {
  if (SchemeOf(address) != "file" || address.compare(4, 3, "://") != 0) return address;
  std::string rest = address.substr(7);
  // localhost/ is matched case-insensitively, and cutting nine characters keeps the leading /.
  if (LowerName(rest.substr(0, 10)) == "localhost/") rest = rest.substr(9);
  if (rest.empty() || rest[0] != '/') return address;
  // The whole text as a path, then cut before each '#' or '?' from the
  // right: what follows an existing file stays the address's fragment or
  // query.
  if (exists(rest)) return FileAddressOf(rest);
  for (std::size_t mark = rest.find_last_of("#?"); mark != std::string::npos && mark > 0;
       mark = rest.find_last_of("#?", mark - 1)) {
    if (exists(rest.substr(0, mark))) return FileAddressOf(rest.substr(0, mark)) + rest.substr(mark);
  }
  return address;
}

namespace {

// The path with every link resolved; a tail that does not exist is only
// normalised. Empty when the path cannot be resolved.
fs::path RealPath(const std::string& path) {
  std::error_code error;
  fs::path real = fs::weakly_canonical(path, error);
  // The error-code form of weakly_canonical reports failures instead of throwing, and an empty
  // path stands for them.
  return error ? fs::path() : real;
}

}  // namespace

bool IsFileInFolder(const std::string& url, const std::string& folder) {
  const auto path = FilePathOf(url);
  if (!path || folder.empty()) return false;
  const fs::path real = RealPath(*path), base = RealPath(folder);
  if (real.empty() || base.empty() || !real.is_absolute()) return false;
  // Component by component; a folder written with a trailing "/" ends in
  // an empty component.
  auto part = real.begin();
  for (const fs::path& name : base) {
    if (name.empty()) continue;
    if (part == real.end() || *part != name) return false;
    ++part;
  }
  // Requiring one more non-empty component past the folder makes the folder itself answer false.
  return part != real.end() && !part->empty();
}

std::vector<std::string> SplitOrigins(std::string_view text) {
  std::vector<std::string> items;
  std::size_t i = 0;
  while (i < text.size()) {
    const std::size_t end = text.find_first_of(" \t,", i);
    const std::string_view item = text.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i);
    // Neighbouring separators, as in "a, b", give empty items, which are dropped.
    if (!item.empty()) items.emplace_back(item);
    if (end == std::string_view::npos) break;
    i = end + 1;
  }
  return items;
}

}  // namespace ambrelet
