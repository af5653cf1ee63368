#pragma once
// Keeps the pages of a view to the files of one folder. The engine serves
// file: loads outside the web process and, with file access from file
// pages on, treats every local file as one origin; so the loads themselves
// are filtered: a content rule list blocks every file: address except those
// below the folder, for every frame, script, picture and request. The rules
// compile asynchronously, once per folder and process.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace ambrelet::gtk {

// Calls ready with the rules for folder (nullptr when they could not be
// compiled: then no file may load) once they exist; at once when they do.
void RequestFileFilter(const std::string& folder, std::function<void(WebKitUserContentFilter*)> ready);

// The rule list's text for folder: block "file:", then let through the
// addresses of the folder as written and of its real path.
std::string FileFilterRules(const std::string& folder);

}  // namespace ambrelet::gtk
