#pragma once
// Start-up and exit of a runtime that may carry its project as a payload.

#include <csignal>
#include <functional>
#include <string>

namespace ambrelet {

// The running program's own file, whatever now lies at its name.
inline constexpr char kOwnExecutable[] = "/proc/self/exe";

// Unpacks the payload of exe_path into a fresh QXTemp<n> when it has one
// and answers that folder with a trailing '/'; otherwise answers the
// folder of exe_path. The payload is read from exe_file when given (a
// program passes kOwnExecutable, so that a bundle replaced or deleted
// while it starts still unpacks its own payload). Sets BaseFolder (and
// TempFolder). When unpacking fails halfway the temporary folder is
// removed before the error goes on.
std::string DetermineBaseFolder(const std::string& exe_path, const std::string& exe_file = {});

// Run once at the very end: releases the shared objects registered below,
// then removes the temporary folder. Never throws; a folder that cannot be
// removed is reported on stderr.
void ExitCleanup();

// Called by ExitCleanup before the folder goes (the picture cache holds
// files inside it).
void SetSharedObjectsRelease(std::function<void()> release);

// The signals after which the temporary folder is removed before the
// signal ends the process as it would have.
inline constexpr int kCleanupSignals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2};

// Removes the temporary folder on kCleanupSignals and then lets the signal
// end the process as it would have; also on exit() paths that skip
// ExitCleanup. A folder left by a kill that cannot be caught (SIGKILL, a
// crash) goes at the next start of any program that unpacks a payload
// (RemoveAbandonedTempFolders). Safe to call more than once.
void InstallCleanupHandlers();

// Takes back the web engine's signal setting that InstallCleanupHandlers
// made, once the engine has read it (its web context exists): the web
// processes and the programs an application starts then do not inherit it,
// and the engine's option reader names it as unknown only once, in this
// process. A setting the user made stays.
void ForgetEngineSignalSetting();

// Called by that signal handler before the folder goes, so that a thread
// still writing into it can be stopped first; must be async-signal-safe.
void SetBeforeSignalCleanup(void (*stop)());

// The running program's file name (/proc/self/exe), or argv0 as a
// fallback; a program deleted while it runs keeps the name it had.
std::string OwnExecutablePath(const char* argv0);

}  // namespace ambrelet
