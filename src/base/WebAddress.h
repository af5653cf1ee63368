#pragma once
// Reading web addresses: the origin of an http(s) address, the local path
// of a file: address, and the origin lists a project writes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ambrelet {

// The scheme of "scheme:...", in lower case; empty when the text has none
// (a single letter before the colon is a drive).
std::string SchemeOf(std::string_view text);

// "scheme://host:port" of an http or https address, scheme and host in lower
// case and the port always written; nullopt for every other address
// (file:, data:, about:, blob:, a text that is no address).
std::optional<std::string> OriginOf(const std::string& url);

// The local path a file: address names (percent-encoding undone, "." and
// ".." resolved); nullopt for other addresses and for files on another host.
std::optional<std::string> FilePathOf(const std::string& url);

// Whether the file a file: address names lies inside folder, decided on
// the real paths of both (every link resolved, "." and ".." undone) and by
// whole path components: "/x/proj2x/a" is not inside "/x/proj2". False for
// every other address and for the folder itself.
bool IsFileInFolder(const std::string& url, const std::string& folder);

// The items of a list separated by blanks or commas.
std::vector<std::string> SplitOrigins(std::string_view text);

}  // namespace ambrelet
