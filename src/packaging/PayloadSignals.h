#pragma once
// The temporary folder's path kept where a signal handler may read it.

#include <string>

namespace ambrelet::detail {

void PublishTempFolder(const std::string& path);
void ForgetTempFolder();
// Async-signal-safe: removes the published folder without following links.
void RemovePublishedTempFolder();

}  // namespace ambrelet::detail
