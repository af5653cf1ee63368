#pragma once
// The file name a download is saved under. The name comes from the page or
// its server and is hostile until proven otherwise: it may hold '/', '..',
// a hidden-file dot or control characters.

#include <functional>
#include <string>

namespace ambrelet {

// The last component of `suggested` ('/' and '\' both separate), without
// control characters and without leading dots and blanks; "download" when
// nothing is left. The result never leaves the folder it is put into.
std::string SafeDownloadName(const std::string& suggested);

// `folder`/`name`, or with " (2)", " (3)", ... before the extension when
// `exists` says the name is taken.
std::string FreeDownloadPath(const std::string& folder, const std::string& name,
                             const std::function<bool(const std::string&)>& exists);

}  // namespace ambrelet
