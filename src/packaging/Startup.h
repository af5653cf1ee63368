#pragma once
// Start-up and exit of a runtime that may carry its project as a payload.

#include <functional>
#include <string>

namespace ambrelet {

// Unpacks the payload of exe_path into a fresh QXTemp<n> when it has one
// and answers that folder with a trailing '/'; otherwise answers the
// folder of exe_path. Sets BaseFolder (and TempFolder). When unpacking
// fails halfway the temporary folder is removed before the error goes on.
std::string DetermineBaseFolder(const std::string& exe_path);

// Run once at the very end: releases the shared objects registered below,
// then removes the temporary folder. Never throws; a folder that cannot be
// removed is reported on stderr.
void ExitCleanup();

// Called by ExitCleanup before the folder goes (the picture cache holds
// files inside it).
void SetSharedObjectsRelease(std::function<void()> release);

// Removes the temporary folder on SIGTERM, SIGINT and SIGHUP and then lets
// the signal end the process as it would have; also on exit() paths that
// skip ExitCleanup. Safe to call more than once.
void InstallCleanupHandlers();

// Called by that signal handler before the folder goes, so that a thread
// still writing into it can be stopped first; must be async-signal-safe.
void SetBeforeSignalCleanup(void (*stop)());

// The running program's file (/proc/self/exe), or argv0 as a fallback.
std::string OwnExecutablePath(const char* argv0);

}  // namespace ambrelet
