#pragma once
// Reading web addresses: the origin of an http(s) address, the local path
// of a file: address, and the origin lists a project writes.

#include <functional>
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

// "file://" and the path with every byte but letters, digits, '/', '-',
// '.', '_' and '~' percent-encoded.
std::string FileAddressOf(const std::string& path);

// A file: address written by joining text, as "file://<_currentdir_>/..."
// does, where the folder may hold '#', '?' or '%': when the text after
// "file://" (or "file://localhost") names an existing file as it stands,
// or does so up to a '#' or '?', the address is made from that path with
// its characters encoded and the rest kept as fragment or query. Any
// other address, and one that names no existing file that way, is
// answered unchanged.
std::string LocalFileAddress(const std::string& address, const std::function<bool(const std::string&)>& exists);

// Whether the file a file: address names lies inside folder, decided on
// the real paths of both (every link resolved, "." and ".." undone) and by
// whole path components: "/x/proj2x/a" is not inside "/x/proj2". False for
// every other address and for the folder itself.
bool IsFileInFolder(const std::string& url, const std::string& folder);

// The items of a list separated by blanks or commas.
std::vector<std::string> SplitOrigins(std::string_view text);

}  // namespace ambrelet
